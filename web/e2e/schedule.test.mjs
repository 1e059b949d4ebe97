import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Temporal } from "temporal-polyfill";
import {
  accessibilityProblems,
  launchBrowser,
  newEmail,
  pageApi,
  signIn,
  startService,
} from "./harness.mjs";

// The schedule pages against a real service. The device runs in Tokyo while the account lives
// in New York, so every day and time the pages show must come from the account's zone.

const ZONE = "America/New_York";
const shots = join(
  process.env.QV_BUILD ?? new URL("../../build", import.meta.url).pathname,
  "web-screenshots",
);
mkdirSync(shots, { recursive: true });

let service;
let browser;
before(async () => {
  service = await startService();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

async function signedInPage(tag, colorScheme = "light") {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 900 },
    timezoneId: "Asia/Tokyo",
    colorScheme,
  });
  const page = await context.newPage();
  await signIn(page, service, newEmail(tag));
  const r = await pageApi(page, "PATCH", "/api/account", { timezone: ZONE, weekStartDay: 1 });
  assert.equal(r.status, 200, JSON.stringify(r.body));
  await page.reload();
  return { context, page };
}

const todayNY = () => Temporal.Now.plainDateISO(ZONE);

async function noSeriousViolations(page, where) {
  const found = await accessibilityProblems(page);
  assert.deepEqual(found, [], `${where}: ${found.join("\n")}`);
}

describe("schedule", () => {
  it("plans every other Monday through the form, then marks one done and skips the next from the panel", async () => {
    const { context, page } = await signedInPage("schedule-form");
    try {
      let monday = todayNY().add({ days: 1 });
      while (monday.dayOfWeek !== 1) monday = monday.add({ days: 1 });
      await page.goto(`${service.origin}/schedule/create`);
      await page.getByRole("heading", { name: "New schedule" }).waitFor();
      await page.getByLabel("Name").fill("Piano");
      await page.getByLabel("I plan to").selectOption("task");
      await page.getByLabel("Repeats").selectOption("week");
      await page.getByLabel("Every N weeks").fill("2");
      await page.getByLabel("Starts").fill(monday.toString());
      // Only Monday: the start day's weekday was picked for us.
      for (const name of ["Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]) {
        const b = page.getByRole("button", { name, exact: true });
        if ((await b.getAttribute("aria-pressed")) === "true") await b.click();
      }
      const mon = page.getByRole("button", { name: "Mon", exact: true });
      if ((await mon.getAttribute("aria-pressed")) !== "true") await mon.click();
      await page.getByLabel("At", { exact: true }).fill("09:00");
      await page.getByText("Every other Monday, 9:00 AM").waitFor();
      const fmt = (d) =>
        d.toLocaleString("en-US", { weekday: "short", month: "short", day: "numeric" });
      const next = [0, 2, 4].map((w) => fmt(monday.add({ weeks: w })));
      await page.getByText(`Next: ${next.join(" · ")}`, { exact: false }).waitFor();
      await noSeriousViolations(page, "form");
      await page.screenshot({ path: join(shots, "schedule-form-light.png"), fullPage: true });
      await page.getByRole("button", { name: "Save" }).click();
      await page.waitForURL((u) => u.pathname === "/schedule");

      // The agenda from that Monday: two occurrences within the 30 days (weeks 0 and 2).
      await page.goto(`${service.origin}/schedule?view=agenda&date=${monday}`);
      const items = page.locator(".agenda-item", { hasText: "Piano" });
      await items.first().waitFor();
      assert.ok((await items.count()) >= 2);
      await items.first().click();
      const panel = page.getByRole("complementary");
      await panel.getByRole("button", { name: "Mark done" }).click();
      await panel.getByRole("button", { name: "Mark not done" }).waitFor();
      await items.first().getByText("Done").waitFor();
      await items.nth(1).click();
      await panel.getByRole("button", { name: "Skip" }).click();
      await panel.getByRole("button", { name: "Unskip" }).waitFor();
      await noSeriousViolations(page, "agenda with details");
      await page.screenshot({ path: join(shots, "schedule-agenda-light.png"), fullPage: true });

      // The service kept both.
      const occ = await pageApi(
        page,
        "GET",
        `/api/schedules/occurrences?from=${monday}&to=${monday.add({ days: 14 })}`,
      );
      assert.deepEqual(
        occ.body.map((o) => [o.date, o.done, o.skipped]),
        [
          [monday.toString(), true, false],
          [monday.add({ days: 14 }).toString(), false, true],
        ],
      );

      // All schedules: the row reads its rule; archive is applied at once.
      await page.goto(`${service.origin}/schedule/all`);
      await page.getByRole("heading", { name: "Piano" }).waitFor();
      await page.getByText("Every other Monday, 9:00 AM").waitFor();
      await noSeriousViolations(page, "all schedules");
      await page.getByRole("button", { name: "Archive Piano" }).click();
      await page.getByText("Archived", { exact: true }).first().waitFor();
    } finally {
      await context.close();
    }
  });

  it("puts a 09:00 plan on the New York spring-forward Sunday on the 9 AM row, and carries yesterday's task (dark)", async () => {
    const { context, page } = await signedInPage("schedule-dst", "dark");
    try {
      const base = { kind: "task", interval: 1, byMonthday: [], endsOn: null };
      let r = await pageApi(page, "POST", "/api/schedules", {
        ...base,
        name: "Sunday run",
        freq: "week",
        byWeekday: [7],
        timeOfDay: "09:00",
        startsOn: "2026-03-01",
      });
      assert.equal(r.status, 201, JSON.stringify(r.body));
      await page.goto(`${service.origin}/schedule?view=day&date=2026-03-08`);
      const piece = page.locator(".grid-piece", { hasText: "Sunday run" });
      await piece.waitFor();
      assert.equal(await piece.getAttribute("data-top"), "540");
      const label = page.locator(".grid-hour", { hasText: /^9 AM$/ });
      const [p, l] = [await piece.boundingBox(), await label.boundingBox()];
      assert.ok(Math.abs(p.y - (l.y + l.height / 2)) < 6, `piece at ${p.y}, 9 AM at ${l.y}`);
      await noSeriousViolations(page, "day view (dark)");
      await page.screenshot({ path: join(shots, "schedule-day-dst-dark.png") });

      const yesterday = todayNY().subtract({ days: 1 });
      r = await pageApi(page, "POST", "/api/schedules", {
        ...base,
        name: "Post the letter",
        freq: "once",
        byWeekday: [],
        timeOfDay: null,
        startsOn: yesterday.toString(),
      });
      assert.equal(r.status, 201, JSON.stringify(r.body));
      await page.goto(`${service.origin}/schedule?view=day`);
      await page.locator(".bar", { hasText: "Post the letter" }).click();
      const from = yesterday.toLocaleString("en-US", { month: "short", day: "numeric" });
      await page.getByRole("complementary").getByText(`From ${from}`).waitFor();
      await noSeriousViolations(page, "day view with a carried task (dark)");
      await page.screenshot({ path: join(shots, "schedule-carried-dark.png") });
    } finally {
      await context.close();
    }
  });

  it("fixes a clash with Move this one from Guidance", async () => {
    const { context, page } = await signedInPage("schedule-clash");
    try {
      const day = todayNY().add({ days: 3 }).toString();
      const base = { interval: 1, byMonthday: [], endsOn: null, byWeekday: [], freq: "week" };
      const weekday = Temporal.PlainDate.from(day).dayOfWeek;
      for (const [name, kind, timeOfDay] of [
        ["Piano", "task", "09:00"],
        ["Journal", "note", "09:15"],
      ]) {
        const r = await pageApi(page, "POST", "/api/schedules", {
          ...base,
          name,
          kind,
          timeOfDay,
          byWeekday: [weekday],
          startsOn: day,
        });
        assert.equal(r.status, 201, JSON.stringify(r.body));
      }
      await page.goto(`${service.origin}/schedule?view=day&date=${day}`);
      await page.locator(".grid-piece", { hasText: "Journal" }).waitFor();
      await page.getByRole("button", { name: "Guidance: no conflicts" }).click();
      const panel = page.getByRole("complementary");
      await panel.getByText("Plans overlap 9:00 AM – 9:45 AM").waitFor();
      await panel.getByText("Move to 9:30 AM – 10:00 AM").waitFor();
      await panel.getByRole("button", { name: "Show" }).click();
      await page.locator(".grid-piece.ghost", { hasText: "Journal" }).waitFor();
      await noSeriousViolations(page, "guidance");
      await page.screenshot({ path: join(shots, "schedule-guidance-light.png") });
      await panel.getByRole("button", { name: "Move this one" }).click();
      await panel.getByText("No conflicts in these days.").waitFor();
      const occ = await pageApi(page, "GET", `/api/schedules/occurrences?from=${day}&to=${day}`);
      assert.deepEqual(
        occ.body.map((o) => [o.name, o.timeOfDay, o.moved]),
        [
          ["Piano", "09:00", false],
          ["Journal", "09:30", true],
        ],
      );
    } finally {
      await context.close();
    }
  });

  it("exports a calendar file and imports one from /schedule/all, listing what it leaves out", async () => {
    const { context, page } = await signedInPage("schedule-ics");
    try {
      await page.goto(`${service.origin}/schedule/all`);
      await page.getByText("Nothing planned yet.").waitFor();
      const ics = [
        "BEGIN:VCALENDAR",
        "VERSION:2.0",
        "PRODID:-//test//EN",
        "BEGIN:VEVENT",
        "UID:one",
        "SUMMARY:Water plants",
        "DTSTART;VALUE=DATE:20270104",
        "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO",
        "END:VEVENT",
        "BEGIN:VEVENT",
        "UID:two",
        "SUMMARY:Birthday",
        "DTSTART;VALUE=DATE:20270104",
        "RRULE:FREQ=YEARLY",
        "END:VEVENT",
        "END:VCALENDAR",
        "",
      ].join("\r\n");
      await page
        .locator("#calendar-import")
        .setInputFiles({ name: "plans.ics", mimeType: "text/calendar", buffer: Buffer.from(ics) });
      await page.getByText("1 event becomes a task schedule.").waitFor();
      await page
        .getByText(
          "Birthday: It repeats in a way a schedule cannot (only daily, weekly and monthly)",
        )
        .waitFor();
      await noSeriousViolations(page, "import preview");
      await page.getByRole("button", { name: "Import", exact: true }).click();
      await page.getByText("Imported 1 schedule.").waitFor();
      await page.getByRole("heading", { name: "Water plants" }).waitFor();
      await page.getByText("Every other Monday").waitFor();
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: "Export to a calendar file" }).click(),
      ]);
      const text = await (await download.createReadStream()).toArray();
      assert.match(
        Buffer.concat(text).toString(),
        /SUMMARY:Water plants\r\nDTSTART;VALUE=DATE:20270104\r\n[^]*RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO/,
      );
    } finally {
      await context.close();
    }
  });
});
