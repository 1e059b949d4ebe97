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

// Project boards against a real service: cards dragged between columns and moved with
// alt+arrows survive a reload without doubling, a column archived and taken back with Undo,
// details rendered inert, and a removed column's archived card restored onto the board.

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
    viewport: { width: 1400, height: 900 },
    reducedMotion: "reduce",
  });
  const page = await context.newPage();
  await signIn(page, service, newEmail("projects"));
  return page;
}

async function axeViolations(page) {
  const found = [];
  for (const colorScheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme, reducedMotion: "reduce" });
    await page.waitForTimeout(50);
    found.push(...(await accessibilityProblems(page)).map((p) => `${colorScheme} ${p}`));
  }
  await page.emulateMedia({ colorScheme: "light", reducedMotion: "no-preference" });
  return found;
}

async function shot(page, name) {
  if (!shots) return;
  await page.screenshot({ path: `${shots}/${name}.png`, fullPage: true });
}

async function api(page, method, path, body) {
  const r = await pageApi(page, method, path, body);
  assert.ok(
    r.status >= 200 && r.status < 300,
    `${method} ${path}: ${r.status} ${JSON.stringify(r.body)}`,
  );
  return r.body;
}

/** Card titles per column as the board shows them. */
async function columnTitles(page) {
  return page.$$eval("[data-column]", (lists) =>
    Object.fromEntries(
      lists.map((l) => [
        l.dataset.column,
        [...l.querySelectorAll(":scope > [data-id] .board-card-link")].map((a) => a.textContent),
      ]),
    ),
  );
}

describe("projects", () => {
  it("creates a project and a card with inert details; drags a card between columns; alt+arrowright moves and announces", async () => {
    const page = await freshPage();
    await page.goto(`${service.origin}/projects`);
    await page.getByText("No projects yet.").waitFor();
    await page.getByRole("link", { name: "New project" }).first().click();
    await page.getByText("this one starts with To do, Doing, Done").waitFor();
    await page.getByLabel("Name").fill("Launch");
    await page.getByRole("button", { name: "Create project" }).click();
    await page.getByRole("heading", { name: "Launch" }).waitFor();
    const projectId = page.url().split("/").pop();
    // A card with hostile details through the form and the compact editor.
    await page.getByRole("link", { name: "Create item" }).click();
    await page.getByText("On the Launch board.").waitFor();
    await page.getByLabel("Title").fill("Hostile");
    await page.getByLabel("Status").selectOption("Doing");
    await page.getByRole("textbox", { name: "Details" }).click();
    await page.keyboard.insertText(
      'Hello <img src=x onerror="window.__pwned=1"> <script>window.__pwned=2</script>\n\n[click](javascript:window.__pwned=3)',
    );
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByRole("link", { name: "Hostile" }).click();
    await page.getByText("In Doing").waitFor();
    const details = page.getByRole("region", { name: "Details" });
    await details.getByText("Hello").waitFor();
    assert.equal(await details.locator("img[onerror], script").count(), 0);
    const link = details.getByText("click");
    if (await link.count()) {
      const href = await link.evaluate((a) => a.getAttribute("href"));
      assert.ok(!href || !href.startsWith("javascript:"), href);
      await link.click().catch(() => {});
    }
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    await shot(page, "projects-card");
    assert.deepEqual(await axeViolations(page), []);

    // Cards made through the service; drag "C" from Doing to the top of Done.
    for (const [title, status] of [
      ["A", "Done"],
      ["B", "Done"],
      ["X", "Doing"],
      ["C", "Doing"],
      ["T", "To do"],
    ]) {
      await api(page, "POST", `/api/projects/${projectId}/items`, { title, status });
    }
    await page.goto(`${service.origin}/projects/${projectId}`);
    await page.getByRole("link", { name: "C", exact: true }).waitFor();
    const from = await page.locator('[data-id]:has(a:text-is("C"))').boundingBox();
    const to = await page.locator('[data-id]:has(a:text-is("A"))').boundingBox();
    await page.mouse.move(from.x + 20, from.y + from.height / 2);
    await page.mouse.down();
    for (let i = 1; i <= 15; i++) {
      await page.mouse.move(
        from.x + 20 + ((to.x - from.x) * i) / 15,
        from.y + from.height / 2 + ((to.y + 4 - from.y - from.height / 2) * i) / 15,
      );
      await page.waitForTimeout(20);
    }
    await page.mouse.up();
    const want = { "To do": ["T"], Doing: ["Hostile", "X"], Done: ["C", "A", "B"] };
    await page.waitForFunction(
      () => document.querySelector('[data-column="Done"] [data-id] a')?.textContent === "C",
    );
    assert.deepEqual(await columnTitles(page), want);
    await page.waitForTimeout(300);
    assert.deepEqual(
      await columnTitles(page),
      want,
      "no card doubled or dropped after the refresh",
    );
    await page.reload();
    await page.getByRole("link", { name: "C", exact: true }).waitFor();
    assert.deepEqual(await columnTitles(page), want);
    await shot(page, "projects-board");
    assert.deepEqual(await axeViolations(page), []);

    // Keyboard: alt+arrowright moves the focused card through the same reorder path.
    await page.getByRole("link", { name: "T", exact: true }).focus();
    await page.keyboard.press("Alt+ArrowRight");
    await page.getByText("Moved T to Doing, 1 of 3.").first().waitFor({ state: "attached" });
    await page.waitForFunction(
      () => document.querySelector('[data-column="Doing"] [data-id] a')?.textContent === "T",
    );
    await page.reload();
    await page.getByRole("link", { name: "T", exact: true }).waitFor();
    assert.deepEqual(await columnTitles(page), {
      "To do": [],
      Doing: ["T", "Hostile", "X"],
      Done: ["C", "A", "B"],
    });

    // The list and the settings pages pass axe too.
    await page.goto(`${service.origin}/projects`);
    await page.getByRole("link", { name: "Launch" }).waitFor();
    await page.getByText("To do / Doing / Done").waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await page.goto(`${service.origin}/account/settings`);
    await page.getByText("Default columns").waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await shot(page, "projects-settings-defaults");
    // The defaults: an empty box is refused; a filled one starts new projects.
    await page.getByRole("textbox", { name: "Default column 1", exact: true }).fill(" ");
    await page.getByRole("textbox", { name: "Default column 1", exact: true }).blur();
    await page.getByText("A column can't be empty. Fill it in or remove it.").waitFor();
    await page.getByRole("textbox", { name: "Default column 1", exact: true }).fill("Idea");
    await page.getByRole("textbox", { name: "Default column 1", exact: true }).blur();
    await page.waitForFunction(async () => {
      const r = await fetch("/api/account");
      const a = await r.json();
      return a.account?.settings?.projects?.defaultStatuses?.[0] === "Idea";
    });
    const next = await api(page, "POST", "/api/projects", { name: "Next" });
    assert.deepEqual(next.statuses, ["Idea", "Doing", "Done"]);
    await page.context().close();
  });

  it("archives a column of 12 cards and Undo restores all 12 in order", async () => {
    const page = await freshPage();
    await page.goto(`${service.origin}/projects`);
    const p = await api(page, "POST", "/api/projects", { name: "Big" });
    const titles = Array.from({ length: 12 }, (_, i) => `Card ${i + 1}`);
    for (const title of titles)
      await api(page, "POST", `/api/projects/${p.id}/items`, { title, status: "Done" });
    await page.goto(`${service.origin}/projects/${p.id}`);
    await page.getByRole("link", { name: "Card 12" }).waitFor();
    await page.getByRole("button", { name: "Done column menu" }).click();
    await page.getByRole("menuitem", { name: "Archive all cards in this column (12)" }).click();
    await page.getByText("Archived 12 cards in “Done”.").first().waitFor();
    assert.deepEqual((await columnTitles(page)).Done, []);
    await shot(page, "projects-archived-column");
    await page.getByRole("button", { name: "Undo" }).click();
    await page.getByRole("link", { name: "Card 12" }).waitFor();
    assert.deepEqual((await columnTitles(page)).Done, titles);
    await page.reload();
    await page.getByRole("link", { name: "Card 12" }).waitFor();
    assert.deepEqual((await columnTitles(page)).Done, titles);
    await page.context().close();
  });

  it("removes a column holding an archived card; restoring it puts it on the board", async () => {
    const page = await freshPage();
    await page.goto(`${service.origin}/projects`);
    const p = await api(page, "POST", "/api/projects", {
      name: "Cols",
      statuses: ["To do", "Review", "Done"],
    });
    const card = await api(page, "POST", `/api/projects/${p.id}/items`, {
      title: "Old review",
      status: "Review",
    });
    await api(page, "PUT", `/api/project-items/${card.id}/archived`, { archived: true });
    await page.goto(`${service.origin}/projects/${p.id}/edit`);
    await page.getByRole("button", { name: "Remove column 2" }).click();
    await page.getByText("“Review” has 1 item. Move them to").waitFor();
    await page.getByLabel("“Review” has 1 item. Move them to").selectOption("Done");
    assert.deepEqual(await axeViolations(page), []);
    await shot(page, "projects-settings");
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByRole("heading", { name: "Cols" }).waitFor();
    await page.getByRole("link", { name: "Archived cards" }).click();
    await page.getByRole("button", { name: "Restore Old review" }).click();
    await page.getByText("Nothing archived.").waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await page.goto(`${service.origin}/projects/${p.id}`);
    await page.getByRole("link", { name: "Old review" }).waitFor();
    assert.deepEqual(await columnTitles(page), { "To do": [], Done: ["Old review"] });
    await page.context().close();
  });

  it("shows tracked time on cards and the board; the time metric's log form takes a card", async () => {
    const page = await freshPage();
    await page.goto(`${service.origin}/projects`);
    const p = await api(page, "POST", "/api/projects", { name: "Thesis" });
    const card = await api(page, "POST", `/api/projects/${p.id}/items`, { title: "Write" });
    const entry = await api(page, "POST", `/api/projects/${p.id}/time`, {
      seconds: 4800,
      projectItemId: card.id,
    });
    await page.goto(`${service.origin}/projects/${p.id}`);
    await page.getByText("Tracked: 1 h 20 min").waitFor();
    await page.locator("[data-id] .card-time", { hasText: "1 h 20 min" }).waitFor();
    await page.getByRole("link", { name: "Time tracked by Thesis time" }).waitFor();
    await page.getByRole("link", { name: "Set a time goal for Thesis" }).waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await page.goto(`${service.origin}/metrics/${entry.metricId}/log`);
    await page.getByLabel("Card").selectOption({ label: "Write" });
    await page
      .getByLabel("Value")
      .fill("600")
      .catch(async () => {
        await page.locator("input[inputmode], input[type=number]").first().fill("600");
      });
    await page.getByRole("button", { name: "Log" }).click();
    await page.waitForURL(`**/metrics/${entry.metricId}`);
    const logs = await api(page, "GET", `/api/metrics/${entry.metricId}/logs`);
    assert.equal(logs.items.length, 2);
    assert.ok(logs.items.every((e) => e.projectItemId === card.id));
    await page.context().close();
  });
});
