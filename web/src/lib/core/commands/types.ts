import type { GenericSchema } from "valibot";
import type { Platform } from "./platform";

export type CommandSource = "key" | "palette" | "menu" | "api";
export type Rank = "highest" | "high" | "default" | "low";
export type ScopeKind = "app" | "module" | "region";

export interface ScopeDefinition {
  id: string;
  title: string;
  parent?: string;
  kind: ScopeKind;
  /** A text-editing region: its focused control types characters. */
  text?: boolean;
  /** A region that hides the regions around it (and its parents' commands). */
  barrier?: boolean;
}

// Contexts are the scope's own business; commands of a scope agree with it on their shape.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type AnyContext = any;

export interface DefaultKey {
  key: string;
  platform?: Platform;
  when?: (context: AnyContext) => boolean;
  /** Runs on auto-repeat too. */
  repeat?: boolean;
  rank?: Rank;
  /** A key the browser handles itself: listed but not bound. */
  native?: boolean;
}

/** What a held command's start returns: called once on release (cancelled false) or cancel. */
export type HoldEnd = (cancelled: boolean) => void;

export interface Command<C = AnyContext, A = AnyContext> {
  id: string;
  title: string;
  /** The heading it is listed under. */
  category: string;
  scope: string;
  icon?: string;
  keywords?: string[];
  keys?: (string | DefaultKey)[];
  /** Every key of the command runs on auto-repeat, overridden keys included. */
  repeat?: boolean;
  /** Returning false means it did not run (the key then falls through). */
  run?: (context: C, args: A | undefined, source: CommandSource) => unknown;
  enabled?: (context: C) => boolean;
  visible?: (context: C) => boolean;
  checked?: (context: C) => boolean;
  /** Refused in a read-only context unless run through the API source. */
  mutates?: boolean;
  /** Calls while a previous run is still going are ignored. */
  exclusive?: boolean;
  args?: GenericSchema;
  /** False keeps it out of the search palette. */
  palette?: boolean;
  /** Starts when pressed; the returned function is called on release. */
  whileHeld?: (context: C, args: A | undefined) => HoldEnd | void;
  /** A modifier that changes a pointer gesture; never run as a command. */
  gesture?: boolean;
  /** Without the command its keys fall through to native handling; rebinding swallows them. */
  nativeFallback?: boolean;
  alsoIn?: string[];
}

/** A command as the rest of the client sees it, once registered. */
export type AnyCommand = Command<AnyContext, AnyContext>;

export interface CustomBinding {
  key: string;
  command: string;
  args?: unknown;
}

export interface KeyboardSettings {
  overrides: Record<string, string[]>;
  custom: CustomBinding[];
  singleKeyShortcuts: boolean;
}

export interface Binding {
  command: string;
  /** The key string it came from. */
  key: string;
  strokes: string[];
  long: boolean;
  when?: (context: AnyContext) => boolean;
  repeat: boolean;
  rank: Rank;
  args?: unknown;
  /** Consumes the key and does nothing: a rebound native-fallback default. */
  swallow?: boolean;
  custom?: boolean;
}
