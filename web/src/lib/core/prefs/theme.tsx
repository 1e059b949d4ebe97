import {
  createContext,
  createSignal,
  onCleanup,
  useContext,
  type Accessor,
  type JSX,
} from "solid-js";
import { readKey, storageKeys, writeKey } from "../storage";
import {
  parseThemeChoice,
  resolveTheme,
  themeColours,
  type ResolvedTheme,
  type ThemeChoice,
} from "./themeChoice";

interface ThemeValue {
  theme: Accessor<ThemeChoice>;
  setTheme: (t: ThemeChoice) => void;
  resolved: Accessor<ResolvedTheme>;
}

const ThemeContext = createContext<ThemeValue>();

/** Canvases that draw themselves join the theme's view transition through these callbacks. */
const transitionParticipants = new Set<(t: ResolvedTheme) => void>();
export function joinThemeTransition(redraw: (t: ResolvedTheme) => void): () => void {
  transitionParticipants.add(redraw);
  return () => transitionParticipants.delete(redraw);
}

function prefersReducedMotion(): boolean {
  return matchMedia("(prefers-reduced-motion: reduce)").matches;
}

function paint(resolved: ResolvedTheme): void {
  const root = document.documentElement;
  const changed = root.classList.contains("dark") !== (resolved === "dark");
  const apply = () => {
    root.classList.toggle("dark", resolved === "dark");
    for (const meta of document.querySelectorAll('meta[name="theme-color"]'))
      meta.setAttribute("content", themeColours[resolved]);
    transitionParticipants.forEach((p) => p(resolved));
  };
  const doc = document as Document & { startViewTransition?: (cb: () => void) => unknown };
  if (changed && doc.startViewTransition && !prefersReducedMotion()) {
    root.dataset.themeWipe = "";
    const t = doc.startViewTransition(apply) as { finished?: Promise<void> };
    t.finished?.finally(() => delete root.dataset.themeWipe);
  } else apply();
}

export function ThemeProvider(props: { children: JSX.Element }) {
  const [theme, setThemeSignal] = createSignal<ThemeChoice>(
    parseThemeChoice(readKey(storageKeys.theme)),
  );
  const media = matchMedia("(prefers-color-scheme: dark)");
  const [systemDark, setSystemDark] = createSignal(media.matches);
  const onChange = (e: MediaQueryListEvent) => {
    setSystemDark(e.matches);
    if (theme() === "system") paint(resolveTheme("system", e.matches));
  };
  media.addEventListener("change", onChange);
  onCleanup(() => media.removeEventListener("change", onChange));
  const resolved = () => resolveTheme(theme(), systemDark());
  paint(resolved());
  const setTheme = (t: ThemeChoice) => {
    writeKey(storageKeys.theme, t);
    setThemeSignal(t);
    paint(resolved());
  };
  return (
    <ThemeContext.Provider value={{ theme, setTheme, resolved }}>
      {props.children}
    </ThemeContext.Provider>
  );
}

export function useTheme(): ThemeValue {
  const v = useContext(ThemeContext);
  if (!v) throw new Error("useTheme must be used inside <ThemeProvider>");
  return v;
}
