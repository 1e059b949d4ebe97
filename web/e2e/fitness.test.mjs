import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  accessibilityProblems,
  launchBrowser,
  newEmail,
  pageApi,
  signIn,
  startService,
} from "./harness.mjs";

// Fitness against a real service: a plan built in the form from the library and run set by
// set (rest with "Up next" kept over a reload, a skipped set, a double click logging once,
// the finished tiles); a quick workout with extra sets; the history filter in the URL.

let service;
let browser;
const shots = process.env.QV_SHOTS;

before(async () => {
  service = await startService();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

async function freshPage() {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 900 },
    reducedMotion: "reduce",
  });
  const page = await context.newPage();
  await signIn(page, service, newEmail("fitness"));
  return page;
}

async function axeViolations(page) {
  const found = [];
  for (const colorScheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme, reducedMotion: "reduce" });
    await page.waitForTimeout(50);
    found.push(...(await accessibilityProblems(page)).map((p) => `${colorScheme} ${p}`));
  }
  await page.emulateMedia({ colorScheme: "light" });
  return found;
}

async function shot(page, name) {
  if (!shots) return;
  await page.screenshot({ path: `${shots}/fitness-${name}.png`, fullPage: true });
}

async function addExercise(page, search, name) {
  await page.getByLabel("Add exercise").fill(search);
  await page.getByRole("button", { name: new RegExp(`^${name}`) }).click();
}

describe("fitness", () => {
  it("a two-exercise plan built in the form runs set by set: rest with Up next survives a reload, a skipped set, one log for a double click, the finished tiles", async () => {
    const page = await freshPage();
    await page.goto(`${service.origin}/fitness`);
    await page.getByText("No plans yet.").waitFor();
    await page.getByText("No records yet. Finish a workout to set your first.").waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("link", { name: "New plan" }).first().click();
    await page.getByRole("heading", { name: "New plan" }).waitFor();
    // The checks are listed together before any request.
    await page.getByRole("button", { name: "Save plan" }).click();
    await page.getByText("Give the plan a name.").waitFor();
    await page.getByText("Add at least one exercise.").waitFor();
    await page.getByLabel("Name", { exact: true }).fill("Push day");
    await addExercise(page, "bench press", "Barbell bench press");
    await page.getByLabel("Reps").first().fill("5");
    await page.getByLabel("Weight (kg)").first().fill("60");
    await page.getByLabel("Rest (sec)").first().fill("30");
    await page.getByRole("button", { name: "Add set" }).click();
    await addExercise(page, "plank", "Plank");
    // A timed exercise's new set is 10 minutes, as hours, minutes and seconds.
    assert.equal(await page.getByLabel("Minutes").inputValue(), "10");
    await page.getByLabel("Minutes").fill("0");
    await page.getByLabel("Seconds").fill("30");
    await shot(page, "plan-form");
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Save plan" }).click();
    await page.getByText("2 exercises, 3 sets: Barbell bench press, Plank").waitFor();
    await page.getByRole("button", { name: "Start Push day" }).click();

    await page.getByRole("heading", { name: "Set 1 of 2" }).waitFor();
    await page.getByText("Target: 5 reps x 60 kg").waitFor();
    assert.equal(await page.getByLabel("Weight (kg)").first().inputValue(), "60");
    // "Log this set" is mod+enter, from the fields too.
    await page.getByLabel("Weight (kg)").first().focus();
    await page.keyboard.press("Control+Enter");
    await page.getByRole("heading", { name: "Rest" }).waitFor();
    await page.getByText("Up next: Barbell bench press – set 2 – 5 reps x 60 kg").waitFor();
    await shot(page, "rest");
    assert.deepEqual(await axeViolations(page), []);
    await page.reload();
    await page.getByRole("heading", { name: "Rest" }).waitFor();
    await page.getByText("Up next: Barbell bench press – set 2 – 5 reps x 60 kg").waitFor();
    await page.getByRole("button", { name: "Skip rest" }).click();
    await page.getByRole("heading", { name: "Set 2 of 2" }).waitFor();
    await page.getByRole("button", { name: "Skip set" }).click();
    await page.getByText("Set 2: 5 reps x 60 kg (skipped)").waitFor();
    await page.getByRole("heading", { name: "Set 1 of 1" }).waitFor();
    await page.getByText("Target: 0:30").waitFor();
    // The stopwatch counts down from the target and the duration follows it.
    await page.getByRole("button", { name: "Start", exact: true }).click();
    await page.getByRole("timer").filter({ hasText: "0:28" }).waitFor();
    await page.getByRole("button", { name: "Pause" }).click();
    await page.getByRole("button", { name: "Resume" }).waitFor();
    assert.ok(Number(await page.getByLabel("Duration (seconds)").inputValue()) >= 2);
    // A double click logs one set: "Done" is disabled while the log is in flight.
    await page.getByRole("button", { name: "Done", exact: true }).dblclick();
    await page.getByRole("heading", { name: "All planned sets are done" }).waitFor();
    await page.getByText("2 of 3 sets done").waitFor();
    const id = page.url().split("/").pop();
    const w = await pageApi(page, "GET", `/api/workouts/${id}`);
    assert.deepEqual(
      w.body.exercises.map((e) => e.logs.length),
      [2, 1],
    );
    assert.equal(w.body.completedSetCount, 2);
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Finish workout" }).first().click();
    await page.getByText("Workout complete").waitFor();
    const tiles = page.getByLabel("Summary");
    await tiles.getByText("sets", { exact: true }).waitFor();
    assert.match(await tiles.innerText(), /2\s+sets/);
    assert.match(await tiles.innerText(), /300 kg\s+volume/);
    assert.match(await tiles.innerText(), /2\s+exercises/);
    await page.getByText("2 completed sets of 3 planned.").waitFor();
    await shot(page, "finished");
    assert.deepEqual(await axeViolations(page), []);
    // The guidance state is dropped once the workout is finished.
    assert.equal(
      await page.evaluate((k) => localStorage.getItem(k), `quorvantis:fitness:run:${id}`),
      null,
    );
    await page.getByRole("link", { name: "Back to fitness" }).click();
    await page.getByText("1", { exact: true }).first().waitFor();
    await page.getByText("Barbell bench press").first().waitFor();
    await shot(page, "fitness");
    assert.deepEqual(await axeViolations(page), []);

    // A goal set from the plan counts its finished workouts.
    await page.getByRole("link", { name: "Set a goal for Push day" }).click();
    await page.getByText("Tracks workouts of “Push day”").waitFor();
    await page.getByLabel("Amount", { exact: true }).fill("1");
    await page.getByRole("button", { name: "Create goal" }).click();
    await page.getByRole("heading", { level: 1, name: /Push day/ }).waitFor();
    const goals = await pageApi(page, "GET", "/api/goals?source=workout");
    assert.equal(goals.body.items[0].planId, w.body.planId);
    assert.equal(goals.body.items[0].status.value, 1);
    await page.goto(`${service.origin}/fitness`);
    await page.getByRole("link", { name: "View the goal for Push day" }).waitFor();
  });

  it("a quick workout takes extra sets; the library filters; the history filter lives in the URL", async () => {
    const page = await freshPage();
    await page.goto(`${service.origin}/fitness`);
    await page.getByRole("button", { name: "Quick workout" }).click();
    await page.getByRole("heading", { name: "Quick workout" }).waitFor();
    await page.getByRole("heading", { name: "Log a set" }).waitFor();
    await page.getByText("This is an open workout: add sets as you go.").waitFor();
    await page.getByLabel("Exercise", { exact: true }).fill("goblet");
    await page.getByRole("button", { name: /^Goblet squat/ }).click();
    await page.getByLabel("Reps").fill("12");
    await page.getByLabel("Weight (kg)").fill("0");
    await page.getByRole("button", { name: "Done", exact: true }).click();
    await page.getByText("Set 1: 12 reps").waitFor();
    await page.getByRole("heading", { name: "Rest" }).waitFor();
    await page.getByRole("button", { name: "Skip rest" }).click();
    await page.getByRole("button", { name: "Done", exact: true }).click();
    await page.getByText("Set 2: 12 reps").waitFor();
    const id = page.url().split("/").pop();
    const w = await pageApi(page, "GET", `/api/workouts/${id}`);
    assert.deepEqual(
      w.body.exercises[0].logs.map((l) => [l.setNumber, l.repetitions, l.weightKg]),
      [
        [1, 12, null],
        [2, 12, null],
      ],
    );
    assert.deepEqual(await axeViolations(page), []);

    await page.goto(`${service.origin}/fitness/exercises`);
    await page.getByLabel("Body part").selectOption("lower legs");
    await page.getByRole("link", { name: "Set a goal for Seated calf raise" }).waitFor();
    await page.getByRole("searchbox", { name: "Search" }).fill("zzzz");
    await page.getByText("No exercises match “zzzz”.").waitFor();
    await page.getByRole("button", { name: "Clear filters" }).click();
    await page.getByRole("link", { name: "Set a goal for Barbell bench press" }).waitFor();
    await shot(page, "library");
    assert.deepEqual(await axeViolations(page), []);

    await page.goto(`${service.origin}/fitness/history`);
    await page.getByRole("link", { name: "Quick workout" }).waitFor();
    await page.getByText("In progress").waitFor();
    await page.getByLabel("From").fill("2024-03-01");
    await page.getByLabel("To", { exact: true }).fill("2024-03-31");
    await page.getByRole("button", { name: "Apply" }).click();
    await page.getByText("No workouts between 2024-03-01 and 2024-03-31.").waitFor();
    assert.match(page.url(), /from=2024-03-01&to=2024-03-31/);
    await page.reload();
    await page.getByText("No workouts between 2024-03-01 and 2024-03-31.").waitFor();
    assert.equal(await page.getByLabel("From").inputValue(), "2024-03-01");
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Show all workouts" }).click();
    await page.getByRole("link", { name: "Quick workout" }).waitFor();
    assert.doesNotMatch(page.url(), /from=/);
  });
});
