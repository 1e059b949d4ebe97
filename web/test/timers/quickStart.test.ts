import { describe, expect, it } from "vitest";
import { digitsDisplay, digitsSeconds, removeDigit, typeDigits } from "../../src/timers/digits";
import { durationText, presetDescription, presetRun, type Preset } from "../../src/timers/presets";

const typeAll = (keys: string) => [...keys].reduce(typeDigits, "");

describe("the digit field", () => {
  it.each([
    ["900", "900", 540],
    ["1234567", "234567", 23 * 3600 + 45 * 60 + 67],
    ["0090", "90", 90],
    ["1a:3", "13", 13],
  ])("typing %s keeps %s", (keys, digits, seconds) => {
    expect(typeAll(keys)).toBe(digits);
    expect(digitsSeconds(typeAll(keys))).toBe(seconds);
  });
  it("removes the last digit and dims the untyped part", () => {
    expect(removeDigit("900")).toBe("90");
    expect(digitsDisplay("900")).toEqual({ untyped: "00:0", typed: "9:00" });
    expect(digitsDisplay("")).toEqual({ untyped: "00:00:00", typed: "" });
  });
});

const base: Preset = {
  id: "p",
  name: "P",
  kind: "pomodoro",
  countdownSeconds: null,
  focusSeconds: null,
  shortBreakSeconds: 600,
  longBreakSeconds: null,
  rounds: null,
  projectId: null,
  projectName: null,
  projectItemId: null,
  projectItemTitle: null,
  metricId: null,
  metricName: null,
  metricFactor: null,
  metricOffset: null,
};

describe("presets", () => {
  it.each([
    [3600, "1 h"],
    [3900, "1 h 5 min"],
    [90, "1 min 30 s"],
    [600, "10 min"],
    [45, "45 s"],
  ])("%i s reads %s", (s, text) => expect(durationText(s)).toBe(text));

  it.each([
    [base, "Pomodoro: 25 min focus, 10 min break"],
    [{ ...base, kind: "countdown", countdownSeconds: 90 } as Preset, "Countdown: 1 min 30 s"],
    [
      { ...base, kind: "stopwatch", metricId: "m", metricName: "Reading" } as Preset,
      "Stopwatch: Counts up, tracks Reading",
    ],
    [
      {
        ...base,
        projectId: "x",
        projectName: "House",
        projectItemId: "c",
        projectItemTitle: "Roof",
      },
      "Pomodoro: 25 min focus, 10 min break, tracks Roof",
    ],
  ])("describes %#", (p, text) => expect(presetDescription(p)).toBe(text));

  it("starts with defaults, the metric's conversion, and the countdown preference", () => {
    const run = presetRun({ ...base, metricId: "m", metricName: "Reading", metricFactor: 60 }, 600);
    expect(run.config).toEqual({ focus: 1500, short: 600, long: 900, rounds: 4 });
    expect(run.target).toEqual({
      kind: "metric",
      metricId: "m",
      metricName: "Reading",
      factor: 60,
      offset: 0,
    });
    expect(presetRun({ ...base, kind: "countdown" }, 420).seconds).toBe(420);
    expect(presetRun({ ...base, kind: "countdown", countdownSeconds: 30 }, 420).seconds).toBe(30);
  });
});
