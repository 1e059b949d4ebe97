import { A } from "@solidjs/router";
import { For, Show, createSignal, type JSX } from "solid-js";
import { updateAccount } from "../../../account/data";
import { displayMessage } from "../../../lib/core/api/errors";
import { hasPermission } from "../../../lib/core/auth/account";
import { whenSettled } from "../../../lib/core/cache";
import { installState, install } from "../../../lib/core/install";
import { navEntries } from "../../../lib/core/nav";
import {
  settingAt,
  setSettingAt,
  timePreferencesOf,
  useAccount,
  useSettings,
  useUpdateSettings,
} from "../../../lib/core/prefs/preferences";
import { useTheme } from "../../../lib/core/prefs/theme";
import type { ThemeChoice } from "../../../lib/core/prefs/themeChoice";
import { timeZoneChoices, weekdayNames } from "../../../lib/core/records/dates";
import { ToggleSwitch } from "../../../ui/Switch";
import { FlashcardsSettings } from "../../../flashcards/SettingsSection";
import { TimerSettings } from "../../../timers/SettingsSection";
import { ProjectsSettings } from "../../../projects/SettingsSection";
import { NOTES_SETTINGS_TEXTS, NotesSettings } from "../../../notes/settings/NotesSettings";

const [collapsed, setCollapsed] = createSignal<Set<string>>(new Set());

function Section(props: {
  id: string;
  title: string;
  description?: string;
  texts: string;
  query: string;
  children: JSX.Element;
}) {
  const matches = () => {
    const q = props.query.trim().toLowerCase();
    return (
      q === "" ||
      `${props.title} ${props.description ?? ""} ${props.texts}`.toLowerCase().includes(q)
    );
  };
  const open = () => !collapsed().has(props.id);
  const toggle = () =>
    setCollapsed((s) => {
      const n = new Set(s);
      if (n.has(props.id)) n.delete(props.id);
      else n.add(props.id);
      return n;
    });
  return (
    <Show when={matches()}>
      <section class="settings-section" aria-labelledby={`${props.id}-h`}>
        <h2 id={`${props.id}-h`}>
          <button
            type="button"
            class="section-toggle"
            aria-expanded={open()}
            aria-controls={`${props.id}-body`}
            onClick={toggle}
          >
            {props.title}
          </button>
        </h2>
        <Show when={props.description}>
          <p class="muted">{props.description}</p>
        </Show>
        <div id={`${props.id}-body`} hidden={!open()}>
          {props.children}
        </div>
      </section>
    </Show>
  );
}

function ThemeSection() {
  const { theme, setTheme } = useTheme();
  const choices: { value: ThemeChoice; label: string }[] = [
    { value: "light", label: "Light" },
    { value: "dark", label: "Dark" },
    { value: "system", label: "System" },
  ];
  return (
    <fieldset class="choice-group">
      <legend class="sr-only">Theme</legend>
      <For each={choices}>
        {(c) => (
          <label class="choice">
            <input
              type="radio"
              name="theme"
              value={c.value}
              checked={theme() === c.value}
              onChange={() => setTheme(c.value)}
            />
            {c.label}
          </label>
        )}
      </For>
    </fieldset>
  );
}

/** A time field that saves at once through the account update. */
function TimeField(props: {
  id: string;
  label: string;
  description: string;
  value: string;
  options: { value: string; label: string }[];
  save: (value: string) => Promise<unknown>;
}) {
  const [status, setStatus] = createSignal<{ ok: boolean; text: string }>();
  const [shown, setShown] = createSignal<string>();
  let select: HTMLSelectElement | undefined;
  const change = (value: string) => {
    setStatus(undefined);
    setShown(value);
    const p = props.save(value);
    whenSettled(p, () => {
      setShown(undefined);
      setStatus({ ok: true, text: "Saved." });
    });
    p.catch((error) => {
      setShown(undefined);
      if (select) select.value = props.value;
      setStatus({ ok: false, text: displayMessage(error) });
    });
  };
  return (
    <div class="field">
      <label for={props.id}>{props.label}</label>
      <p id={`${props.id}-desc`} class="field-description">
        {props.description}
      </p>
      <select
        ref={select}
        id={props.id}
        aria-describedby={`${props.id}-desc`}
        value={shown() ?? props.value}
        onChange={(e) => change(e.currentTarget.value)}
      >
        <For each={props.options}>{(o) => <option value={o.value}>{o.label}</option>}</For>
      </select>
      <Show when={status()}>
        <p
          class={status()!.ok ? "status-line" : "field-error"}
          role={status()!.ok ? "status" : "alert"}
        >
          {status()!.text}
        </p>
      </Show>
    </div>
  );
}

function TimeSection() {
  const account = useAccount();
  const prefs = () => timePreferencesOf(account());
  const zones = () => timeZoneChoices(account()?.timezone).map((z) => ({ value: z, label: z }));
  return (
    <>
      <TimeField
        id="settings-timezone"
        label="Timezone"
        description="Decides which day each entry belongs to, and what “today” means. Entries themselves are stored in UTC."
        value={prefs().timeZone}
        options={zones()}
        save={(timezone) => updateAccount({ timezone })}
      />
      <TimeField
        id="settings-week-start"
        label="Week starts on"
        description="Calendars, heat maps, and weekly goals and schedules begin their weeks on this day."
        value={String(prefs().weekStartDay)}
        options={weekdayNames.map((n, i) => ({ value: String(i + 1), label: n }))}
        save={(v) => updateAccount({ weekStartDay: Number(v) })}
      />
    </>
  );
}

/** The schedule's default view: the day ("today") or the whole week. */
function ScheduleSection() {
  const settings = useSettings();
  const update = useUpdateSettings();
  const value = () =>
    settingAt(settings(), "schedule.defaultView") === "today" ? "today" : "week";
  return (
    <TimeField
      id="settings-schedule-view"
      label="Default view"
      description="Which calendar view the schedule opens on: the day, or the whole week."
      value={value()}
      options={[
        { value: "today", label: "Day" },
        { value: "week", label: "Week" },
      ]}
      save={(v) => update((s) => setSettingAt(s, "schedule.defaultView", v))}
    />
  );
}

function SettingSwitch(props: {
  id: string;
  label: string;
  description?: string;
  path: string;
  invert?: boolean;
  fallback?: boolean;
}) {
  const settings = useSettings();
  const update = useUpdateSettings();
  const value = () => {
    const v = settingAt(settings(), props.path);
    return typeof v === "boolean" ? v : (props.fallback ?? false);
  };
  return (
    <ToggleSwitch
      id={props.id}
      label={props.label}
      description={props.description}
      checked={value()}
      onChange={(checked) => update((s) => setSettingAt(s, props.path, checked)).catch(() => {})}
    />
  );
}

function NavigationSection() {
  const settings = useSettings();
  const update = useUpdateSettings();
  const hidden = () => {
    const h = settings().hiddenApps;
    return Array.isArray(h) ? (h as string[]) : [];
  };
  const setShown = (link: string, shown: boolean) =>
    update((s) => {
      const list = (Array.isArray(s.hiddenApps) ? (s.hiddenApps as string[]) : []).filter(
        (l) => l !== link,
      );
      if (!shown) list.push(link);
      s.hiddenApps = list;
    }).catch(() => {});
  return (
    <>
      <SettingSwitch
        id="settings-nav-reorder"
        label="Reorder by dragging"
        description="Drag entries in the sidebar to rearrange them. Turn off to keep the order fixed."
        path="navigation.reorderable"
      />
      <For each={navEntries.filter((e) => e.link !== "/")}>
        {(e) => (
          <ToggleSwitch
            id={`settings-show-${e.link.slice(1)}`}
            label={e.label}
            checked={!hidden().includes(e.link)}
            onChange={(shown) => setShown(e.link, shown)}
          />
        )}
      </For>
    </>
  );
}

export default function SettingsPage() {
  const [search, setSearch] = createSignal("");
  const ids = [
    "theme",
    "time",
    "install",
    "links",
    "navigation",
    "dashboard",
    "projects",
    "flashcards",
    "schedule",
    "notes",
  ];
  const allCollapsed = () => ids.every((id) => collapsed().has(id));
  const account = useAccount();
  return (
    <div class="page narrow">
      <A href="/account" class="back-link">
        Account
      </A>
      <h1>Settings</h1>
      <p class="lead">Preferences for Quorvantis.</p>
      <div class="settings-tools">
        <div class="search-field">
          <label for="settings-search" class="sr-only">
            Search settings
          </label>
          <input
            id="settings-search"
            type="search"
            placeholder="Search settings"
            value={search()}
            onInput={(e) => setSearch(e.currentTarget.value)}
          />
          <Show when={search() !== ""}>
            <button type="button" class="button small" onClick={() => setSearch("")}>
              Clear search
            </button>
          </Show>
        </div>
        <button
          type="button"
          class="button"
          onClick={() => setCollapsed(allCollapsed() ? new Set<string>() : new Set(ids))}
        >
          {allCollapsed() ? "Expand all" : "Collapse all"}
        </button>
      </div>
      <Section
        id="theme"
        title="Theme"
        description="Light, dark, or follow your system."
        texts="Light Dark System"
        query={search()}
      >
        <ThemeSection />
      </Section>
      <Section
        id="time"
        title="Time"
        texts="Timezone Week starts on Decides which day each entry belongs to Calendars, heat maps"
        query={search()}
      >
        <TimeSection />
      </Section>
      <Show when={installState() !== "none"}>
        <Section
          id="install"
          title="Install Quorvantis"
          texts="Install Share Add to Home Screen"
          query={search()}
        >
          <Show
            when={installState() === "prompt"}
            fallback={
              <p>Tap Share, then Add to Home Screen. You sign in once more in the installed app.</p>
            }
          >
            <div class="manage-row">
              <p class="muted">Opens in its own window, from your dock, taskbar or home screen.</p>
              <button type="button" class="button primary" onClick={install}>
                Install
              </button>
            </div>
          </Show>
        </Section>
      </Show>
      <Section id="links" title="Links" texts="Account Documentation Admin" query={search()}>
        <div class="manage-row">
          <div>
            <h3>Account</h3>
            <p class="muted">Your name, sign-out and account deletion.</p>
          </div>
          <a class="button" href="/account">
            Open
          </a>
        </div>
        <div class="manage-row">
          <div>
            <h3>Documentation</h3>
            <p class="muted">Guides for each part of Quorvantis.</p>
          </div>
          <a class="button" href="/docs" aria-label="Open Documentation">
            Open
          </a>
        </div>
        <Show when={hasPermission(account(), "administer")}>
          <div class="manage-row">
            <div>
              <h3>Admin</h3>
              <p class="muted">Feedback inbox and admin tools.</p>
            </div>
            <a class="button" href="/admin" aria-label="Open Admin">
              Open
            </a>
          </div>
        </Show>
      </Section>
      <Section
        id="navigation"
        title="Side navigation"
        texts={`Reorder by dragging ${navEntries.map((e) => e.label).join(" ")}`}
        query={search()}
      >
        <NavigationSection />
      </Section>
      <Section id="dashboard" title="Dashboard" texts="Reorder by dragging tiles" query={search()}>
        <SettingSwitch
          id="settings-dashboard-reorder"
          label="Reorder by dragging"
          description="Drag tiles to rearrange them while customizing the dashboard. Turn off to keep the order fixed; you can still add and remove tiles."
          path="dashboard.reorderable"
        />
      </Section>
      <Section
        id="projects"
        title="Projects"
        texts="Default columns The columns a new project starts with Add column"
        query={search()}
      >
        <ProjectsSettings />
      </Section>
      <Section
        id="flashcards"
        title="Flashcards"
        texts="Scheduler Classic (SM-2) FSRS: fewer reviews for the same recall Target recall"
        query={search()}
      >
        <FlashcardsSettings />
      </Section>
      <Section
        id="schedule"
        title="Schedule"
        texts="Default view Which calendar view the schedule opens on Day Week"
        query={search()}
      >
        <ScheduleSection />
      </Section>
      <Section
        id="timer"
        title="Timer"
        texts="Pomodoro The quick-start Pomodoro on the timer page. Lengths are in minutes. Focus Short break Long break Sessions Countdown How long the quick-start Countdown runs when you haven't typed a time. Length (min)"
        query={search()}
      >
        <TimerSettings />
      </Section>
      <Section id="notes" title="Notes" texts={NOTES_SETTINGS_TEXTS} query={search()}>
        <NotesSettings />
      </Section>
    </div>
  );
}
