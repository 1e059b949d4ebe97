import { describe, expect, it } from "vitest";
import {
  effectKeys,
  engineLook,
  graphSettingsDefaults,
  readGraphSettings,
  type GraphSettings,
} from "../../src/notes/graph/settings";

const on = (...keys: string[]) => Object.fromEntries(effectKeys.map((k) => [k, keys.includes(k)]));
const allBut = (...keys: string[]) =>
  Object.fromEntries(effectKeys.map((k) => [k, !keys.includes(k)]));

describe("reading notes.graph", () => {
  it.each([
    { stored: undefined, expected: {} },
    { stored: "3d", expected: {} },
    {
      stored: { defaultView: "2d", quality: "custom" },
      expected: { defaultView: "2d", quality: "custom" },
    },
    { stored: { defaultView: "4d", quality: "ultra" }, expected: {} },
    { stored: { nodeSize: 150 }, expected: { nodeSize: 150 } },
    { stored: { nodeSize: 5 }, expected: { nodeSize: 10 } },
    { stored: { nodeSize: 1000 }, expected: { nodeSize: 300 } },
    { stored: { nodeSize: 144 }, expected: { nodeSize: 140 } },
    { stored: { nodeSize: "200" }, expected: {} },
    { stored: { nodeSize: Number.NaN }, expected: {} },
    {
      stored: { labels: false, glowAllLines: true },
      expected: { labels: false, glowAllLines: true },
    },
    { stored: { labels: "no", hud: 0 }, expected: {} },
  ])("$stored", ({ stored, expected }) => {
    expect(readGraphSettings(stored)).toEqual({ ...graphSettingsDefaults, ...expected });
  });

  it("defaults to 3D, best quality, full size, every effect but the glow on every line", () => {
    expect(graphSettingsDefaults).toEqual({
      defaultView: "3d",
      quality: "best",
      nodeSize: 100,
      ...allBut("glowAllLines"),
    });
  });
});

describe("quality presets", () => {
  // Custom switches chosen so that no preset matches them by accident.
  const custom: GraphSettings = {
    ...graphSettingsDefaults,
    ...on("glowAllLines", "labels", "idleMotion"),
  };
  it.each([
    { quality: "fastest", lite: true, effects: on("hud") },
    {
      quality: "balanced",
      lite: false,
      effects: allBut("glowAllLines", "animatedLines", "idleMotion"),
    },
    { quality: "best", lite: false, effects: allBut("glowAllLines") },
    { quality: "custom", lite: false, effects: on("glowAllLines", "labels", "idleMotion") },
  ] as const)("$quality", ({ quality, lite, effects }) => {
    expect(engineLook({ ...custom, quality })).toEqual({ lite, effects });
  });
});
