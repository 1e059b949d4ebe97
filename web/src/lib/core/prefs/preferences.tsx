import { createContext, createSignal, useContext, type Accessor, type JSX } from "solid-js";
import { accountApi, type Account } from "../auth/account";
import { authGuard } from "../auth/session";
import { revalidate } from "../cache";
import { visibleEntries, type NavEntry } from "../nav";
import { deviceTimeZone, isWeekStartDay, localeWeekStart } from "../records/dates";
import { createSettingsStore, type Settings } from "./settingsOverlay";

/** The signed-in account, provided by the application layout. */
const AccountContext = createContext<Accessor<Account | undefined>>(() => undefined);

export function AccountProvider(props: {
  account: Accessor<Account | undefined>;
  children: JSX.Element;
}) {
  return <AccountContext.Provider value={props.account}>{props.children}</AccountContext.Provider>;
}

export function useAccount(): Accessor<Account | undefined> {
  return useContext(AccountContext);
}

export interface TimePreferences {
  timeZone: string;
  weekStartDay: number;
}

export function timePreferencesOf(
  account: Pick<Account, "timezone" | "weekStartDay"> | undefined,
): TimePreferences {
  return {
    timeZone: account?.timezone || deviceTimeZone(),
    weekStartDay: isWeekStartDay(account?.weekStartDay) ? account!.weekStartDay : localeWeekStart(),
  };
}

export function usePreferences(): Accessor<TimePreferences> {
  const account = useAccount();
  return () => timePreferencesOf(account());
}

/** Calls back once the signed-in account's time preferences are known (for route preloads). */
export function withPreferences(callback: (prefs: TimePreferences) => void): void {
  authGuard().then(
    (account) => callback(timePreferencesOf(account)),
    () => {},
  );
}

const [overlay, setOverlay] =
  createSignal<Parameters<Parameters<typeof createSettingsStore>[1]>[0]>();

export const settingsInvalidation = ["auth:guard", "auth:guest", "account:overview"];

const store = createSettingsStore(overlay, setOverlay, async (settings) => {
  const answer = await accountApi.update({ body: { settings } });
  await revalidate(settingsInvalidation);
  return answer;
});

/** The effective settings object: the pending overlay while it stands, else the stored one. */
export function useSettings(): Accessor<Settings> {
  const account = useAccount();
  return () => store.effective(account()?.id, account()?.settings);
}

/** Applies a change to a copy of the effective settings and saves it; resolves when saved. */
export function useUpdateSettings(): (change: (s: Settings) => void) => Promise<void> {
  const account = useAccount();
  return (change) => {
    const a = account();
    if (!a) return Promise.reject(new Error("Not signed in"));
    return store.update(a.id, () => account()?.settings ?? {}, change);
  };
}

/** Reads a dotted member of the settings object ("navigation.order"). */
export function settingAt(settings: Settings, path: string): unknown {
  let v: unknown = settings;
  for (const part of path.split(".")) {
    if (v === null || typeof v !== "object") return undefined;
    v = (v as Record<string, unknown>)[part];
  }
  return v;
}

/** Writes a dotted member, creating the objects on the way. */
export function setSettingAt(settings: Settings, path: string, value: unknown): void {
  const parts = path.split(".");
  let o = settings as Record<string, unknown>;
  for (const part of parts.slice(0, -1)) {
    if (o[part] === null || typeof o[part] !== "object" || Array.isArray(o[part])) o[part] = {};
    o = o[part] as Record<string, unknown>;
  }
  o[parts.at(-1)!] = value;
}

function listOf(v: unknown): string[] | undefined {
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : undefined;
}

/** The navigation entries not hidden, Dashboard always included, in the displayed order. */
export function useVisibleApps(): Accessor<NavEntry[]> {
  const settings = useSettings();
  return () =>
    visibleEntries(
      listOf(settingAt(settings(), "navigation.order")),
      listOf(settings().hiddenApps),
    );
}
