import type { ScopeInstance } from "./activeScopes";
import type { BindingIndex } from "./bindingIndex";
import { heldModifiers, isModifierKey, strokeCandidates, type KeyInput } from "./candidates";
import { canRun, execute } from "./execute";
import { controlKeeps, isTyping, type FocusKind } from "./focusRules";
import type { Platform } from "./platform";
import { isModifier, isPlainStroke, splitStroke, type Modifier } from "./strokes";
import { answersIn } from "./registry";
import type { AnyCommand, Binding, HoldEnd } from "./types";

export const sequenceTimeoutMs = 3000;
export const longPressMs = 400;
export const chordHintDelayMs = 400;

export interface KeyEventLike extends KeyInput {
  repeat?: boolean;
  isComposing?: boolean;
  keyCode?: number;
  getModifierState?(key: string): boolean;
}

export type ModifierState = Omit<KeyInput, "key" | "code">;

/** A command the pending sequence can still lead to, and the strokes that finish it. */
export interface Continuation {
  command: AnyCommand;
  rest: string[];
}

export interface PendingSequence {
  strokes: string[];
  /** True once the sequence has waited long enough for the chord hint. */
  hint: boolean;
  continuations: Continuation[];
}

/** What the dispatcher needs from the page around it. */
export interface DispatcherHost<Target> {
  platform: Platform;
  index(): BindingIndex;
  command(id: string): AnyCommand | undefined;
  chain(target: Target): ScopeInstance[];
  focusKind(target: Target): FocusKind;
  announce(text: string): void;
  onPending?(pending: PendingSequence | undefined): void;
}

export interface Dispatcher<Target> {
  /** Handles a key press; true when it was taken (the caller prevents its default action). */
  keydown(event: KeyEventLike, target: Target): boolean;
  keyup(event: KeyEventLike): void;
  /** A pointer press re-checks the held commands against the modifiers now held. */
  pointerdown(state: ModifierState): void;
  /** Window blur, page hide, tab hidden: cancels the sequence and ends every hold. */
  cancelAll(): void;
  /** Whether a held or gesture command is being held now. */
  isHeld(commandId: string): boolean;
  pending(): PendingSequence | undefined;
}

interface Use {
  binding: Binding;
  command: AnyCommand;
  instance: ScopeInstance;
}

interface Hold {
  keyId: string;
  command: string;
  required: Modifier[];
  withoutMod: boolean;
  end?: HoldEnd;
}

const keyIdOf = (e: KeyEventLike) => e.code || e.key;

export function createDispatcher<Target>(host: DispatcherHost<Target>): Dispatcher<Target> {
  let sequence:
    | {
        strokes: string[];
        chain: ScopeInstance[];
        timeout: ReturnType<typeof setTimeout>;
        hintTimer?: ReturnType<typeof setTimeout>;
        hint: boolean;
      }
    | undefined;
  let longPress:
    | { keyId: string; tap?: Use; long: Use; timer: ReturnType<typeof setTimeout>; fired: boolean }
    | undefined;
  const holds: Hold[] = [];

  const commandFor = (b: Binding, instance: ScopeInstance) => {
    const c = host.command(b.command);
    return c && answersIn(c, instance.answers) ? c : undefined;
  };

  const usable = (u: Use): boolean => {
    const context = u.instance.context();
    if (u.binding.when && !u.binding.when(context)) return false;
    if (u.command.whileHeld || u.command.gesture) {
      if (u.command.visible && !u.command.visible(context)) return false;
      return !u.command.enabled || u.command.enabled(context);
    }
    return canRun(u.command, u.instance, "key", u.binding.args);
  };

  const continuations = (strokes: string[], chain: ScopeInstance[]): Continuation[] => {
    const out: Continuation[] = [];
    const seen = new Set<string>();
    for (const instance of chain)
      for (const b of host.index().byFirstStroke.get(strokes[0]) ?? []) {
        const c = commandFor(b, instance);
        if (!c || b.swallow || b.long || b.strokes.length <= strokes.length || seen.has(c.id))
          continue;
        if (!strokes.every((s, i) => b.strokes[i] === s)) continue;
        if (c.visible && !c.visible(instance.context())) continue;
        seen.add(c.id);
        out.push({ command: c, rest: b.strokes.slice(strokes.length) });
      }
    return out;
  };

  const publish = () => {
    host.onPending?.(
      sequence
        ? {
            strokes: sequence.strokes,
            hint: sequence.hint,
            continuations: continuations(sequence.strokes, sequence.chain),
          }
        : undefined,
    );
  };

  const endSequence = () => {
    if (!sequence) return;
    clearTimeout(sequence.timeout);
    clearTimeout(sequence.hintTimer);
    sequence = undefined;
    publish();
  };

  const waitForNext = (strokes: string[], chain: ScopeInstance[]) => {
    const hint = sequence?.hint ?? false;
    if (sequence) {
      clearTimeout(sequence.timeout);
      clearTimeout(sequence.hintTimer);
    }
    const s = {
      strokes,
      chain,
      hint,
      timeout: setTimeout(endSequence, sequenceTimeoutMs),
      hintTimer: undefined as ReturnType<typeof setTimeout> | undefined,
    };
    if (!hint)
      s.hintTimer = setTimeout(() => {
        if (sequence !== s) return;
        s.hint = true;
        publish();
      }, chordHintDelayMs);
    sequence = s;
    publish();
  };

  const endHold = (h: Hold, cancelled: boolean) => {
    const i = holds.indexOf(h);
    if (i < 0) return;
    holds.splice(i, 1);
    h.end?.(cancelled);
  };

  const checkHolds = (state: ModifierState) => {
    const now = heldModifiers(state, host.platform);
    for (const h of [...holds]) {
      if (h.required.some((m) => !now.includes(m)) || (h.withoutMod && now.includes("mod")))
        endHold(h, true);
    }
  };

  /** Runs or starts a binding's command; false when it did not run. */
  const use = (u: Use, event: KeyEventLike): boolean => {
    if (u.command.gesture || u.command.whileHeld) {
      const stroke = splitStroke(u.binding.strokes[0])!;
      const required = isModifier(stroke.key) ? [stroke.key] : stroke.modifiers;
      const end = u.command.gesture
        ? undefined
        : (u.command.whileHeld!(u.instance.context(), u.binding.args) ?? undefined);
      holds.push({
        keyId: keyIdOf(event),
        command: u.command.id,
        required,
        withoutMod: !required.includes("mod"),
        end,
      });
      // A gesture only changes what a pointer does: the key itself keeps its native meaning.
      return !u.command.gesture;
    }
    return execute(u.command, u.instance, "key", u.binding.args);
  };

  const continueSequence = (event: KeyEventLike): boolean => {
    const s = sequence!;
    for (const candidate of strokeCandidates(event, host.platform)) {
      const strokes = [...s.strokes, candidate];
      const exact: Use[] = [];
      let longer = false;
      for (const instance of s.chain)
        for (const b of host.index().byFirstStroke.get(strokes[0]) ?? []) {
          const command = commandFor(b, instance);
          if (!command || b.long || b.strokes.length < strokes.length) continue;
          if (!strokes.every((x, i) => b.strokes[i] === x)) continue;
          if (b.strokes.length === strokes.length) exact.push({ binding: b, command, instance });
          else longer = true;
        }
      if (exact.length) {
        endSequence();
        for (const u of exact) {
          if (u.binding.swallow) return true;
          if (usable(u) && use(u, event)) return true;
        }
        host.announce(`${exact[0].command.title} isn't available`);
        return true;
      }
      if (longer) {
        waitForNext(strokes, s.chain);
        return true;
      }
    }
    endSequence();
    if (event.key !== "Escape") host.announce("That is not a shortcut");
    return true;
  };

  return {
    keydown(event, target) {
      // Input-method composition and AltGr typing belong to the text being typed.
      if (event.isComposing || event.key === "Process" || event.keyCode === 229) {
        endSequence();
        return false;
      }
      const altGraph =
        event.getModifierState?.("AltGraph") ||
        (host.platform === "other" &&
          event.ctrlKey &&
          event.altKey &&
          event.key.length === 1 &&
          event.key.charCodeAt(0) > 0x7e);
      if (altGraph) return false;
      checkHolds(event);
      if (sequence) {
        if (isModifierKey(event.key)) return false;
        if (event.repeat) return true;
        return continueSequence(event);
      }
      const id = keyIdOf(event);
      if (event.repeat && longPress?.keyId === id) return true;
      const hold = event.repeat ? holds.find((h) => h.keyId === id) : undefined;
      if (hold) return !host.command(hold.command)?.gesture;

      const kind = host.focusKind(target);
      const typing = isTyping(kind);
      const index = host.index();
      const chain = host.chain(target);
      for (const candidate of strokeCandidates(event, host.platform)) {
        if (controlKeeps(kind, candidate, host.platform)) return false;
        for (const instance of chain) {
          const found: Use[] = [];
          for (const b of index.byFirstStroke.get(candidate) ?? []) {
            const command = commandFor(b, instance);
            if (command) found.push({ binding: b, command, instance });
          }
          if (!found.length) continue;
          const plainStart = isPlainStroke(splitStroke(candidate)!);
          if (
            found.some((u) => u.binding.strokes.length > 1) &&
            !(plainStart && (typing || !index.singleKeyShortcuts))
          ) {
            waitForNext([candidate], chain);
            return true;
          }
          const singles = found.filter(
            (u) => u.binding.strokes.length === 1 && (!event.repeat || u.binding.repeat),
          );
          // A long press, when one applies, owns the key: the normal binding becomes its tap.
          const long = singles.find((u) => u.binding.long && !u.binding.swallow && usable(u));
          if (long) {
            const tap = singles.find((t) => !t.binding.long && !t.binding.swallow && usable(t));
            const lp = {
              keyId: id,
              tap,
              long,
              fired: false,
              timer: setTimeout(() => {
                lp.fired = true;
                use(long, event);
              }, longPressMs),
            };
            longPress = lp;
            return true;
          }
          for (const u of singles) {
            if (u.binding.swallow) return true;
            if (!u.binding.long && usable(u) && use(u, event)) return true;
          }
        }
      }
      return false;
    },
    keyup(event) {
      const id = keyIdOf(event);
      if (longPress?.keyId === id) {
        const lp = longPress;
        longPress = undefined;
        clearTimeout(lp.timer);
        if (!lp.fired && lp.tap) use(lp.tap, event);
      }
      for (const h of holds.filter((x) => x.keyId === id)) endHold(h, false);
      checkHolds(event);
    },
    pointerdown(state) {
      checkHolds(state);
    },
    cancelAll() {
      endSequence();
      if (longPress) {
        clearTimeout(longPress.timer);
        longPress = undefined;
      }
      for (const h of [...holds]) endHold(h, true);
    },
    isHeld: (commandId) => holds.some((h) => h.command === commandId),
    pending: () =>
      sequence && {
        strokes: sequence.strokes,
        hint: sequence.hint,
        continuations: continuations(sequence.strokes, sequence.chain),
      },
  };
}
