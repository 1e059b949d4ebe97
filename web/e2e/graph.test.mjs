import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser, newEmail, pageApi, signIn, startService } from "./harness.mjs";

// The notes graph page against the real service and the real engine (WebGPU on SwiftShader).

const webgpuFlags = ["--enable-unsafe-webgpu", "--use-webgpu-adapter=swiftshader"];
const shots =
  process.env.QV_SCREENSHOTS ??
  join(process.env.QV_BUILD ?? new URL("../../build", import.meta.url).pathname, "web-screenshots");

/**
 * Runs before the page: counts the workers it starts and gives the test a line to the graph's
 * worker. Headless SwiftShader loses the device once the canvas itself has been drawn, so the
 * worker draws into a texture of its own from the start (frames are seen through screenshots).
 */
function workerProbe() {
  const Real = window.Worker;
  const waiting = [];
  // What the page sent the worker, but for the frame ticks.
  const sent = [];
  window.graphProbe = { workers: 0, worker: null, waiting, sent };
  window.Worker = class extends Real {
    constructor(url, options) {
      super(url, options);
      window.graphProbe.workers++;
      window.graphProbe.worker = this;
      this.addEventListener("message", (e) => {
        for (let i = waiting.length - 1; i >= 0; i--) {
          if (waiting[i].type === e.data.type) waiting.splice(i, 1)[0].resolve(e.data);
        }
      });
    }
    postMessage(message, transfer) {
      super.postMessage(message, transfer);
      if (message?.type !== "tick") sent.push(message.type === "init" ? { type: "init" } : message);
      if (message?.type === "init") super.postMessage({ type: "debug:offscreen", on: true });
    }
  };
}

/** Sends a message to the graph's worker and waits for its answer of `answer` type. */
function ask(page, message, answer) {
  return page.evaluate(
    ([message, answer]) =>
      new Promise((resolve) => {
        window.graphProbe.waiting.push({ type: answer, resolve });
        window.graphProbe.worker.postMessage(message);
      }),
    [message, answer],
  );
}

const api = pageApi;

/** Notes made through the API: `bodies(ids)` gives each new note's body from the earlier ids. */
async function makeNotes(page, titles, body = () => "") {
  const ids = [];
  for (const [i, title] of titles.entries()) {
    const r = await api(page, "POST", "/api/notes", { folderId: null, title, body: body(ids, i) });
    assert.equal(r.status, 200, JSON.stringify(r.body));
    ids.push(r.body.id);
  }
  return ids;
}

let service;
before(async () => (service = await startService()));
after(async () => service?.stop());

describe("with WebGPU", () => {
  let browser;
  let context;
  let page;
  let hub;
  before(async () => {
    browser = await launchBrowser(webgpuFlags);
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(workerProbe);
    page = await context.newPage();
    await signIn(page, service, newEmail("graph"));
    // A hub that every other note links to, and a chain among the others.
    const titles = ["Hub note", ...Array.from({ length: 9 }, (_, i) => `Leaf ${i + 1}`)];
    const ids = await makeNotes(page, titles, (ids, i) =>
      i === 0 ? "The middle." : `See @[${ids[0]}]${i > 1 ? ` and @[${ids[i - 1]}]` : ""}.`,
    );
    hub = ids[0];
    // A still 2D graph: no idle motion, so what is under the pointer stays there.
    const r = await api(page, "PATCH", "/api/account", {
      settings: { notes: { graph: { defaultView: "2d", quality: "fastest" } } },
    });
    assert.equal(r.status, 200, JSON.stringify(r.body));
  });
  after(async () => {
    await context?.close();
    await browser?.close();
  });

  it("is reached from the notes explorer and leads back", async () => {
    await page.goto(`${service.origin}/notes`);
    await page.locator(".explorer-links").getByRole("link", { name: "Graph" }).click();
    await page.waitForURL(/\/notes\/graph$/);
    await page.locator(".notes-graph-hud").filter({ hasText: "10 nodes" }).waitFor();
    await page.getByRole("link", { name: "← Notes" }).click();
    await page.waitForURL(/\/notes$/);
  });

  it("renders the notes with the wordmark in a screenshot", async () => {
    await page.goto(`${service.origin}/notes/graph`);
    const readout = page.locator(".notes-graph-hud");
    await readout.filter({ hasText: "10 nodes · 17 links" }).waitFor({ timeout: 30000 });
    assert.match(await readout.textContent(), /^\d+ fps · \d+\.\d ms · (\d+ MB · )?10 nodes/);
    const panel = page.getByRole("complementary", { name: "Graph panel" });
    assert.match(await panel.textContent(), /Notes10Links17/);
    assert.equal(
      await page.locator("p.notes-graph-hint").textContent(),
      "Drag to pan · Scroll to zoom · Drag a node to move it",
    );

    await page.getByRole("button", { name: "Share the graph" }).click();
    const share = page.getByRole("toolbar", { name: "Share the graph" });
    await share.getByText("Press Enter or click the camera to take the shot").waitFor();
    await page.locator("canvas.notes-graph-canvas").focus();
    await page.keyboard.press("Enter");
    const shot = page.getByRole("img", { name: "The screenshot you just took" });
    await shot.waitFor();
    const size = await shot.evaluate(async (img) => {
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    });
    // 16:9 at about 2400 px on the long side of the graph area.
    assert.ok(Math.abs(size[0] / size[1] - 16 / 9) < 0.02, String(size));
    assert.ok(Math.abs(size[0] - 2400) <= 2, String(size));
    mkdirSync(shots, { recursive: true });
    await page.waitForTimeout(600); // the flash fades
    await page.screenshot({ path: join(shots, "graph-shot-light.png") });
    // Escape: from the shot back to the frame, from the frame to closing.
    await page.locator("canvas.notes-graph-canvas").focus();
    await page.keyboard.press("Escape");
    await share.getByRole("button", { name: "Take the shot" }).waitFor();
    await share.getByRole("button", { name: "Close sharing" }).focus();
    await page.keyboard.press("Escape");
    await share.waitFor({ state: "detached" });
    const errors = await page.locator(".notes-graph-fallback").count();
    assert.equal(errors, 0);
  });

  it("changes its colours under the theme's wipe", async () => {
    await page.goto(`${service.origin}/notes/graph`);
    await page.locator(".notes-graph-hud").filter({ hasText: "10 nodes" }).waitFor();
    const palettes = () =>
      page.evaluate(() =>
        window.graphProbe.sent.filter((m) => ["palette", "wipe", "wipeEnd"].includes(m.type)),
      );
    assert.deepEqual(await palettes(), []);
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => window.graphProbe.sent.some((m) => m.type === "wipeEnd"));
    const sent = await palettes();
    const [palette, ...rest] = sent;
    assert.equal(palette.type, "palette");
    assert.equal(palette.wipe, true, JSON.stringify(sent));
    // The dark theme's text colour is the ink.
    assert.equal(palette.palette[2], "#ededf0");
    // Headless chromium may draw no frame at all while a view transition runs, so a timeline
    // is not always seen; any that is carries the page's own timing.
    for (const m of rest.filter((m) => m.type === "wipe"))
      assert.equal(m.description.duration, 450, JSON.stringify(sent));
    assert.equal(rest.at(-1).type, "wipeEnd");
    await page.waitForTimeout(300);
    await page.getByRole("button", { name: "Share the graph" }).click();
    await page.getByRole("button", { name: "Take the shot" }).click();
    await page.getByRole("img", { name: "The screenshot you just took" }).waitFor();
    await page.waitForTimeout(600);
    await page.screenshot({ path: join(shots, "graph-shot-dark.png") });
    await page.emulateMedia({ colorScheme: "light" });
  });

  it("hover and click report the right note", async () => {
    await page.goto(`${service.origin}/notes/graph`);
    await page.locator(".notes-graph-hud").filter({ hasText: "10 nodes" }).waitFor();
    // Cool the layout at once, then find the hub on the canvas.
    await ask(page, { type: "debug:ticks", count: 400, read: false }, "debug:ticked");
    await page.waitForTimeout(300);
    const { point } = await ask(page, { type: "debug:nodeScreen", id: hub }, "debug:nodeScreen");
    assert.ok(point, "the hub is on the canvas");
    const box = await page.locator("canvas.notes-graph-canvas").boundingBox();
    const [x, y] = [box.x + point[0], box.y + point[1]];
    const panel = page.getByRole("complementary", { name: "Graph panel" });

    await page.mouse.move(x, y);
    await panel.getByRole("heading", { name: "Hovered note" }).waitFor();
    assert.match(await panel.textContent(), /Hovered noteHub noteLinks9/);

    await page.mouse.down();
    await page.mouse.up();
    await page.mouse.move(box.x + box.width - 4, box.y + box.height / 2);
    await page.mouse.move(box.x + box.width + 40, box.y + box.height / 2);
    await panel.getByRole("heading", { name: "Selected note" }).waitFor();
    assert.match(await panel.textContent(), /Selected noteHub noteLinks9/);
    await page.screenshot({ path: join(shots, "graph-selected-light.png") });
    await panel.getByRole("button", { name: "Open note" }).click();
    await page.waitForURL(`${service.origin}/notes/${hub}`);
  });
});

describe("the build animation", () => {
  it("plays on the play button and stops on the stop button", async () => {
    const browser = await launchBrowser(webgpuFlags);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    try {
      await context.addInitScript(workerProbe);
      const page = await context.newPage();
      await signIn(page, service, newEmail("graph-build"));
      await makeNotes(page, ["One", "Two", "Three"], (ids, i) => (i ? `@[${ids[0]}]` : ""));
      await page.goto(`${service.origin}/notes/graph`);
      await page.locator(".notes-graph-hud").filter({ hasText: "3 nodes" }).waitFor();
      const actions = page.getByRole("toolbar", { name: "Graph actions" });
      const hint = page.locator("p.notes-graph-hint");
      await actions.getByRole("button", { name: "Play the build animation" }).click();
      await actions.getByRole("button", { name: "Skip the build animation" }).waitFor();
      assert.equal(await hint.textContent(), "Building the graph… · Press stop to skip");
      const perspective = actions.getByRole("radiogroup", { name: "Graph perspective" });
      assert.equal(await perspective.getByRole("radio", { name: "2D" }).isDisabled(), true);
      assert.equal(
        await actions.getByRole("button", { name: "Regenerate the graph" }).isDisabled(),
        true,
      );
      await actions.getByRole("button", { name: "Skip the build animation" }).click();
      await actions.getByRole("button", { name: "Play the build animation" }).waitFor();
      assert.match(await hint.textContent(), /^Drag to rotate/);
    } finally {
      await context.close();
      await browser.close();
    }
  });
});

describe("without WebGPU", () => {
  let browser;
  let context;
  let page;
  before(async () => {
    browser = await launchBrowser();
    context = await browser.newContext();
    await context.addInitScript(workerProbe);
    page = await context.newPage();
    await signIn(page, service, newEmail("graph-plain"));
  });
  after(async () => {
    await context?.close();
    await browser?.close();
  });

  it("shows the unsupported text and the list of notes, and starts no worker", async () => {
    await page.goto(`${service.origin}/notes/graph`);
    await page.getByText("No notes yet — create one to see it in the graph.").waitFor();
    const actions = page.getByRole("toolbar", { name: "Graph actions" });
    assert.equal(
      await actions.getByRole("button", { name: "Play the build animation" }).isDisabled(),
      true,
    );
    assert.equal(
      await actions.getByRole("button", { name: "Regenerate the graph" }).isDisabled(),
      true,
    );
    const ids = await makeNotes(page, ["First", "Second", "Third"]);
    await page.goto(`${service.origin}/notes/graph`);
    const fallback = page.locator(".notes-graph-fallback");
    await fallback.waitFor();
    assert.equal(
      await fallback.textContent(),
      "Graph unavailable — this browser can't run the WebGPU renderer. The notes it shows are still listed for keyboard and screen readers.",
    );
    const list = page.getByRole("list", { name: "Notes in the graph" });
    assert.deepEqual(await list.getByRole("button").allTextContents(), [
      "First",
      "Second",
      "Third",
    ]);
    assert.equal(await page.evaluate(() => window.graphProbe.workers), 0);
    // The list is for the keyboard: focus a button and press Enter.
    await list.getByRole("button", { name: "Second" }).focus();
    await page.keyboard.press("Enter");
    await page.waitForURL(`${service.origin}/notes/${ids[1]}`);
  });

  it("saves the graph settings as they change", async () => {
    await page.goto(`${service.origin}/notes/graph`);
    const panel = page.getByRole("complementary", { name: "Graph panel" });
    await panel.getByRole("tab", { name: "Settings" }).click();
    assert.equal(await panel.getByRole("switch").count(), 0);
    await panel.getByRole("combobox", { name: "Quality" }).selectOption("custom");
    const switches = panel.getByRole("switch");
    await switches.first().waitFor();
    assert.deepEqual(
      await switches.evaluateAll((all) => all.map((s) => [s.labels[0].textContent, s.checked])),
      [
        ["Gradient lines", true],
        ["Animated lines", true],
        ["Node highlights", true],
        ["Glow every line", false],
        ["Floor grid", true],
        ["Labels", true],
        ["Idle motion", true],
        ["Build animation", true],
        ["Performance readout", true],
      ],
    );
    await panel.getByRole("switch", { name: "Labels" }).click();
    await panel.getByRole("radio", { name: "2D" }).check();
    const stored = async () =>
      (await api(page, "GET", "/api/account")).body.account.settings?.notes?.graph;
    const deadline = Date.now() + 10000;
    while (
      JSON.stringify(await stored()) !== '{"quality":"custom","labels":false,"defaultView":"2d"}'
    ) {
      assert.ok(Date.now() < deadline, JSON.stringify(await stored()));
      await page.waitForTimeout(100);
    }
    // The page opens on the saved view.
    await page.reload();
    await page.getByRole("radiogroup", { name: "Graph perspective" }).waitFor();
    assert.equal(
      await page
        .getByRole("radiogroup", { name: "Graph perspective" })
        .getByRole("radio", { name: "2D" })
        .isChecked(),
      true,
    );
  });

  it("lists 350 notes 200 at a time", async () => {
    const created = await page.evaluate(async () => {
      const tree = await (await fetch("/api/notes/tree")).json();
      const wanted = 350 - tree.notes.length;
      let ok = 0;
      for (let i = 0; i < wanted; i += 25) {
        const batch = Array.from({ length: Math.min(25, wanted - i) }, (_, k) =>
          fetch("/api/notes", {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ folderId: null, title: `Bulk ${i + k}`, body: "" }),
          }).then((r) => r.ok && ok++),
        );
        await Promise.all(batch);
      }
      return ok === wanted && (await (await fetch("/api/notes/tree")).json()).notes.length;
    });
    assert.equal(created, 350);
    await page.goto(`${service.origin}/notes/graph`);
    const list = page.getByRole("list", { name: "Notes in the graph, 200 of 350" });
    await list.waitFor({ state: "attached" });
    assert.equal(await list.getByRole("button").count(), 200);
    const more = page.getByRole("button", { name: "Show 150 more notes (150 not listed)" });
    await more.focus();
    await page.keyboard.press("Enter");
    const all = page.getByRole("list", { name: "Notes in the graph" });
    assert.equal(await all.getByRole("button").count(), 350);
    const focused = await page.evaluate(() => {
      const buttons = [...document.querySelectorAll(".notes-graph-list li button")];
      return buttons.indexOf(document.activeElement);
    });
    assert.equal(focused, 200);
    assert.equal(await page.getByRole("button", { name: /^Show \d+ more notes/ }).count(), 0);
  });
});
