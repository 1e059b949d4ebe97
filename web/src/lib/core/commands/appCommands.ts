import { navEntries } from "../nav";
import { openShortcutsHelp, registerCommands } from "./keyboard";
import type { Command } from "./types";

type Navigate = (path: string) => void;
let navigate: Navigate = (path) => window.location.assign(path);

/** The application layout hands in the router's navigation so go-to commands stay in the page. */
export function setCommandNavigator(fn: Navigate): () => void {
  navigate = fn;
  return () => {
    if (navigate === fn) navigate = (path) => window.location.assign(path);
  };
}

/** Opens an in-app address through the router (for areas' palette commands). */
export function goTo(path: string): void {
  navigate(path);
}

/** The search palette listens for this event; the text ">" opens it in command mode. */
export const openSearchEvent = "quorvantis:open-search";

function openSearch(text?: string): void {
  window.dispatchEvent(new CustomEvent(openSearchEvent, { detail: { text } }));
}

/** The commands that answer everywhere. */
export function appCommands(): Command[] {
  return [
    {
      id: "app.search.open",
      title: "Search",
      category: "App",
      scope: "app",
      icon: "search",
      keys: ["mod+k"],
      run: () => openSearch(),
    },
    {
      id: "app.palette.open",
      title: "Commands",
      category: "App",
      scope: "app",
      keys: ["mod+shift+p"],
      palette: false,
      run: () => openSearch(">"),
    },
    {
      id: "app.help",
      title: "Keyboard shortcuts",
      category: "App",
      scope: "app",
      icon: "keyboard",
      keywords: ["keys", "help", "hotkeys"],
      keys: ["?", "mod+; /"],
      run: () => openShortcutsHelp(),
    },
    ...navEntries.map((e): Command => ({
      id: e.link === "/" ? "app.go.dashboard" : `app.go.${e.link.slice(1)}`,
      title: `Go to ${e.label}`,
      category: "App",
      scope: "app",
      icon: e.icon,
      keywords: [e.label.toLowerCase()],
      keys: [`g ${e.goKey}`],
      run: () => navigate(e.link),
    })),
  ];
}

let registered = false;

/** Registers the app scope's commands once. */
export function registerAppCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(appCommands());
}
