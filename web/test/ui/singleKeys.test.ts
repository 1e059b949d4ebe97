import { describe, expect, it } from "vitest";
import { keysByUse, ledByModifier, needsSingleKeys } from "../../src/ui/shortcuts/singleKeys";

describe("single-key shortcuts", () => {
  it.each([
    ["g n", true, false],
    ["shift+g n", true, false],
    ["?", false, false],
    ["mod+; /", false, true],
    ["mod+k", false, true],
    ["long:space", false, false],
  ])("%s needs the switch: %s, led by a modifier: %s", (key, needs, led) => {
    expect(needsSingleKeys(key)).toBe(needs);
    expect(ledByModifier(key)).toBe(led);
  });

  it("splits keys into working and off only while the switch is off", () => {
    expect(keysByUse(["?", "mod+; /", "g h"], false)).toEqual({
      working: ["?", "mod+; /"],
      off: ["g h"],
    });
    expect(keysByUse(["g h"], true)).toEqual({ working: ["g h"], off: [] });
  });
});
