import type { Command } from "../../lib/core/commands/types";
import {
  activateTab,
  closeGroup,
  closeTab,
  cycleGroup,
  splitGroup,
  stepGroupHistory,
  togglePin,
  toggleStacked,
} from "../tabs/layout";
import { applyLayout, noteExists, reopenClosedTab, tabsLayout } from "../tabs/store";
import { focusedGroup } from "../tabs/tree";

const exists = noteExists;

/** The focused group's tabs whose notes exist; the "go to" and next/previous count only these. */
function liveTabs(): string[] {
  return focusedGroup(tabsLayout()).tabs.filter(exists);
}

function goTo(pick: (tabs: string[], active: number) => string | undefined): false | void {
  const g = focusedGroup(tabsLayout());
  const tabs = liveTabs();
  if (tabs.length === 0) return false;
  const note = pick(tabs, g.active ? tabs.indexOf(g.active) : -1);
  if (!note) return false;
  applyLayout(activateTab(tabsLayout(), g.id, note));
}

const cmd = (
  id: string,
  title: string,
  keys: string[],
  run: () => false | void,
  palette = true,
): Command => ({
  id,
  title,
  category: "Notes",
  scope: "notes",
  keys,
  run,
  ...(palette ? {} : { palette: false }),
});

/** The tab and group commands of the notes workspace. */
export function tabCommands(): Command[] {
  const g = () => focusedGroup(tabsLayout());
  const step = (n: number) => goTo((t, at) => t[(((at + n) % t.length) + t.length) % t.length]);
  return [
    cmd("notes.tab.close", "Close tab", ["alt+w", "mod+; w"], () => {
      const a = g().active;
      if (!a) return false;
      applyLayout(closeTab(tabsLayout(), g().id, a));
    }),
    cmd("notes.tab.reopen", "Reopen closed tab", ["alt+shift+t", "mod+; t"], () =>
      reopenClosedTab(exists) ? undefined : false,
    ),
    cmd("notes.tab.next", "Next tab", ["alt+]", "mod+; ]"], () => step(1)),
    cmd("notes.tab.previous", "Previous tab", ["alt+[", "mod+; ["], () => step(-1)),
    ...Array.from({ length: 8 }, (_, i) =>
      cmd(
        `notes.tab.go-${i + 1}`,
        `Go to tab ${i + 1}`,
        [`alt+${i + 1}`, `mod+; ${i + 1}`],
        () => goTo((t) => t[i]),
        false,
      ),
    ),
    cmd(
      "notes.tab.go-9",
      "Go to the last tab",
      ["alt+9", "mod+; 9"],
      () => goTo((t) => t.at(-1)),
      false,
    ),
    cmd("notes.back", "Back", ["alt+arrowleft", "mod+[", "mod+alt+arrowleft"], () => {
      const c = stepGroupHistory(tabsLayout(), g().id, -1);
      if (c.layout === tabsLayout()) return false;
      applyLayout(c);
    }),
    cmd("notes.forward", "Forward", ["alt+arrowright", "mod+]", "mod+alt+arrowright"], () => {
      const c = stepGroupHistory(tabsLayout(), g().id, 1);
      if (c.layout === tabsLayout()) return false;
      applyLayout(c);
    }),
    cmd("notes.split.right", "Split right", ["alt+\\", "mod+; \\"], () => {
      applyLayout(splitGroup(tabsLayout(), g().id, "right"));
    }),
    cmd("notes.split.down", "Split down", ["alt+shift+\\", "mod+; -"], () => {
      applyLayout(splitGroup(tabsLayout(), g().id, "bottom"));
    }),
    cmd("notes.group.next", "Next tab group", ["alt+shift+]", "mod+; ."], () => {
      applyLayout(cycleGroup(tabsLayout(), 1));
    }),
    cmd("notes.group.previous", "Previous tab group", ["alt+shift+[", "mod+; ,"], () => {
      applyLayout(cycleGroup(tabsLayout(), -1));
    }),
    cmd("notes.group.stack", "Stack tabs", ["alt+shift+s", "mod+; s"], () => {
      applyLayout(toggleStacked(tabsLayout(), g().id));
    }),
    cmd("notes.group.close", "Close tab group", ["alt+shift+w", "mod+; c"], () => {
      applyLayout(closeGroup(tabsLayout(), g().id));
    }),
    cmd("notes.tab.pin", "Pin tab", ["alt+shift+p", "mod+; p"], () => {
      const a = g().active;
      if (!a) return false;
      applyLayout(togglePin(tabsLayout(), g().id, a));
    }),
  ];
}
