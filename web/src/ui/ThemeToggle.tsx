import { Switch, Match } from "solid-js";
import Sun from "lucide-solid/icons/sun";
import Moon from "lucide-solid/icons/moon";
import Monitor from "lucide-solid/icons/monitor";
import { useTheme } from "../lib/core/prefs/theme";
import { nextTheme, themeNames } from "../lib/core/prefs/themeChoice";

/** Cycles light → dark → system → light. */
export function ThemeToggle(props: { showLabel?: boolean }) {
  const { theme, setTheme } = useTheme();
  const label = () => `Theme: ${themeNames[theme()]}. Switch to ${themeNames[nextTheme(theme())]}`;
  return (
    <button
      type="button"
      class="nav-button theme-toggle"
      aria-label={label()}
      title={label()}
      onClick={() => setTheme(nextTheme(theme()))}
    >
      <Switch>
        <Match when={theme() === "light"}>
          <Sun size={18} aria-hidden="true" />
        </Match>
        <Match when={theme() === "dark"}>
          <Moon size={18} aria-hidden="true" />
        </Match>
        <Match when={theme() === "system"}>
          <Monitor size={18} aria-hidden="true" />
        </Match>
      </Switch>
      <span class="nav-label">{props.showLabel ? themeNames[theme()] : "Theme"}</span>
    </button>
  );
}
