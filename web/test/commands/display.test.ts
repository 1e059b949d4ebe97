import { describe, expect, it } from "vitest";
import { ariaKeys, shortcutText } from "../../src/lib/core/commands/display";

describe("shortcut display", () => {
  it.each([
    ["mod+k", "other", false, "Ctrl+K"],
    ["mod+k", "mac", false, "⌘K"],
    ["mod+shift+p", "mac", false, "⇧⌘P"],
    ["ctrl+alt+shift+a", "mac", false, "⌃⌥⇧A"],
    ["mod+meta+alt+shift+a", "other", false, "Ctrl+Win+Alt+Shift+A"],
    ["g d", "other", false, "G D"],
    ["mod+; n", "mac", false, "⌘; N"],
    ["mod+enter", "mac", false, "⌘↵"],
    ["backspace", "mac", false, "⌫"],
    ["delete", "mac", false, "⌦"],
    ["mod+backspace", "other", false, "Ctrl+Backspace"],
    ["alt+arrowleft", "other", false, "Alt+←"],
    ["escape", "other", false, "Esc"],
    ["shift+pageup", "other", false, "Shift+Page Up"],
    ["space", "other", true, "Hold Space"],
    ["long:mod+j", "other", false, "Hold Ctrl+J"],
    ["shift", "mac", true, "Hold ⇧"],
    ["f2", "other", false, "F2"],
    ["?", "other", false, "?"],
  ] as const)("%j on %s (held %j) reads %j", (binding, platform, held, text) => {
    expect(shortcutText(binding, platform, held)).toBe(text);
  });

  it.each([
    [["mod+k"], "other", "Control+K"],
    [["mod+k"], "mac", "Meta+K"],
    [["ctrl+shift+arrowup", "alt+enter"], "mac", "Control+Shift+ArrowUp Alt+Enter"],
    [["g d", "long:space", "?"], "other", "?"],
    [["g d"], "other", undefined],
  ] as const)("aria form of %j on %s", (bindings, platform, text) => {
    expect(ariaKeys(bindings, platform)).toBe(text);
  });
});
