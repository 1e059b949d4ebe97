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

// The diagram canvas end to end: drawing, bound arrows, undo, saving and the pages around it.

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

async function signedInPage(tag = "diagrams") {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await context.newPage();
  await signIn(page, service, newEmail(tag));
  return { context, page };
}

async function storedScene(page, id) {
  const r = await pageApi(page, "GET", `/api/diagrams/${id}`);
  assert.equal(r.status, 200);
  return JSON.parse(r.body.scene);
}

const live = (scene) => scene.elements.filter((e) => !e.isDeleted);

async function canvasBox(page) {
  return page.getByRole("application", { name: "Diagram canvas" }).boundingBox();
}

async function drag(page, from, to) {
  const box = await canvasBox(page);
  await page.mouse.move(box.x + from[0], box.y + from[1]);
  await page.mouse.down();
  for (let i = 1; i <= 5; i++) {
    await page.mouse.move(
      box.x + from[0] + ((to[0] - from[0]) * i) / 5,
      box.y + from[1] + ((to[1] - from[1]) * i) / 5,
    );
  }
  await page.mouse.up();
}

/** Polls until the check passes (10 s at most). */
async function until(check, explain = async () => "") {
  for (let i = 0; i < 100; i++) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`gave up waiting: ${await explain()}`);
}

async function waitSaved(page) {
  await page
    .getByRole("status")
    .filter({ hasText: /^Saved$/ })
    .waitFor();
}

describe("diagrams", () => {
  it("draws shapes and a bound arrow that follows its shape, undoes, and saves", async () => {
    const { context, page } = await signedInPage();
    await page.goto(`${service.origin}/diagrams`);
    await page.getByRole("heading", { name: "Diagrams" }).waitFor();
    await page.getByText("Sketches and diagrams on an infinite canvas.").waitFor();
    await page.getByRole("button", { name: "New diagram" }).click();
    await page.waitForURL(/\/diagrams\/[0-9a-f-]{36}$/);
    const id = page.url().split("/").pop();
    await page.getByRole("button", { name: "Untitled diagram" }).waitFor();

    await page.getByRole("application", { name: "Diagram canvas" }).focus();
    await page.keyboard.press("r");
    await drag(page, [100, 100], [250, 200]);
    await page.keyboard.press("r");
    await drag(page, [500, 100], [650, 200]);
    await page.keyboard.press("a");
    await drag(page, [175, 150], [575, 150]);
    await waitSaved(page);

    let scene = await storedScene(page, id);
    const [a, b, arrow] = live(scene);
    assert.deepEqual(
      live(scene).map((e) => e.type),
      ["rectangle", "rectangle", "arrow"],
    );
    assert.equal(arrow.startBinding.elementId, a.id);
    assert.equal(arrow.endBinding.elementId, b.id);
    assert.ok(a.boundElements.some((r) => r.id === arrow.id));
    // The bound end stops short of the outline.
    const endX = arrow.x + arrow.points.at(-1)[0];
    assert.ok(endX < b.x && endX > b.x - 20, `arrow ends at ${endX}, shape starts at ${b.x}`);

    // Moving the second shape down: the arrow follows in the saved scene.
    await page.keyboard.press("v");
    await drag(page, [600, 101], [600, 401]);
    await waitSaved(page);
    scene = await storedScene(page, id);
    const moved = live(scene).find((e) => e.id === b.id);
    const followed = live(scene).find((e) => e.id === arrow.id);
    assert.ok(moved.y > b.y + 250);
    const end = [followed.x + followed.points.at(-1)[0], followed.y + followed.points.at(-1)[1]];
    assert.ok(
      end[1] > moved.y - 20 && end[1] < moved.y + moved.height + 20,
      `end ${end} vs ${moved.y}`,
    );

    // Undo puts the shape back.
    await page.keyboard.press("Control+z");
    await waitSaved(page);
    scene = await storedScene(page, id);
    assert.equal(live(scene).find((e) => e.id === b.id).y, b.y);

    // Copy and paste: fresh ids, and the pasted arrow binds to the pasted shapes.
    await page.keyboard.press("Control+a");
    await page.evaluate(() => {
      const data = new DataTransfer();
      document.dispatchEvent(new ClipboardEvent("copy", { clipboardData: data, bubbles: true }));
      const text = data.getData("application/vnd.excalidraw.clipboard+json");
      const again = new DataTransfer();
      again.setData("text/plain", text);
      document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: again, bubbles: true }));
    });
    await until(async () => live(await storedScene(page, id)).length === 6);
    scene = await storedScene(page, id);
    const pasted = live(scene).slice(3);
    const pastedArrow = pasted.find((e) => e.type === "arrow");
    const pastedIds = new Set(pasted.map((e) => e.id));
    assert.ok(![a.id, b.id, arrow.id].some((x) => pastedIds.has(x)));
    assert.ok(pastedIds.has(pastedArrow.startBinding.elementId));
    assert.ok(pastedIds.has(pastedArrow.endBinding.elementId));
    await context.close();
  });

  it("merges two devices' moves, and a deletion beats an earlier move", async () => {
    const one = await signedInPage("merge");
    const made = await pageApi(one.page, "POST", "/api/diagrams", { name: "Shared" });
    const id = made.body.id;
    const rect = (eid, x) => ({
      id: eid,
      type: "rectangle",
      x,
      y: 100,
      width: 100,
      height: 80,
      version: 1,
      versionNonce: 1,
      seed: 7,
      backgroundColor: "#a5d8ff",
      fillStyle: "solid",
      index: eid === "p" ? "a0" : eid === "q" ? "a1" : "a2",
    });
    const scene = {
      type: "excalidraw",
      version: 2,
      source: "quorvantis",
      elements: [rect("p", 100), rect("q", 400), rect("s", 700)],
      appState: {},
      files: {},
    };
    const saved = await pageApi(one.page, "PATCH", `/api/diagrams/${id}`, {
      scene: JSON.stringify(scene),
      version: 1,
    });
    assert.equal(saved.status, 200);
    // A second device of the same account: its own browser context with the same session cookies.
    const twoContext = await browser.newContext({
      viewport: { width: 1280, height: 860 },
      storageState: await one.context.storageState(),
    });
    const two = await twoContext.newPage();
    await one.page.goto(`${service.origin}/diagrams/${id}`);
    await two.goto(`${service.origin}/diagrams/${id}`);
    await one.page.getByRole("application", { name: "Diagram canvas" }).waitFor();
    await two.getByRole("application", { name: "Diagram canvas" }).waitFor();
    const box = await canvasBox(one.page);
    const at = (x, y) => [x + 0, y + 0];
    void box;
    // Device one moves p and s; device two, which has not seen that yet, moves q.
    await drag(one.page, at(150, 140), at(150, 440));
    await drag(one.page, at(750, 140), at(750, 240));
    await waitSaved(one.page);
    await drag(two, at(450, 140), at(450, 440));
    await waitSaved(two);
    // Device two has now merged the move of s; it deletes s.
    await two.mouse.click(box.x + 750, box.y + 240);
    await two.keyboard.press("Delete");
    await waitSaved(two);
    // Device one saves again (a small move of p) and so meets the deletion.
    await drag(one.page, at(150, 440), at(160, 440));
    await waitSaved(one.page);
    const result = await storedScene(one.page, id);
    const byId = Object.fromEntries(result.elements.map((e) => [e.id, e]));
    assert.ok(byId.p.y > 350, `p moved: ${byId.p.y}`);
    assert.ok(byId.q.y > 350, `q moved: ${JSON.stringify(result.elements)}`);
    assert.equal(byId.s.isDeleted, true);
    await twoContext.close();
    await one.context.close();
  });

  it("shows a pasted PNG, and a tab closed 100 ms after an edit still saves", async () => {
    const { context, page } = await signedInPage("paste");
    const made = await pageApi(page, "POST", "/api/diagrams", { name: "Pictures" });
    const id = made.body.id;
    await page.goto(`${service.origin}/diagrams/${id}`);
    const canvas = page.getByRole("application", { name: "Diagram canvas" });
    await canvas.focus();
    const box = await canvasBox(page);
    await page.mouse.move(box.x + 300, box.y + 300);
    // A 40 by 40 red PNG made in the page, pasted as the system clipboard would.
    await page.evaluate(async () => {
      const c = document.createElement("canvas");
      c.width = 40;
      c.height = 40;
      const ctx = c.getContext("2d");
      ctx.fillStyle = "#ff0000";
      ctx.fillRect(0, 0, 40, 40);
      const blob = await new Promise((r) => c.toBlob(r, "image/png"));
      const data = new DataTransfer();
      data.items.add(new File([blob], "image.png", { type: "image/png" }));
      document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true }));
    });
    await until(
      async () => {
        const scene = await storedScene(page, id);
        return scene.elements.some(
          (e) => e.type === "image" && e.status === "saved" && /^[0-9a-f-]{36}$/.test(e.fileId),
        );
      },
      async () => `status: ${await page.getByRole("status").allTextContents()}`,
    );
    const scene = await storedScene(page, id);
    const image = scene.elements.find((e) => e.type === "image");
    assert.ok(image, JSON.stringify(scene));
    const files = await pageApi(page, "GET", "/api/files");
    const file = files.body.items.find((f) => f.id === image.fileId);
    assert.ok(file, JSON.stringify(files.body).slice(0, 500) + " " + image.fileId);
    assert.match(file.name, /^Diagram image \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.png$/);
    // The picture is drawn: the canvas is red where it lies.
    await page.waitForFunction(() => {
      const c = document.querySelector("canvas.diagram-canvas");
      const dpr = window.devicePixelRatio || 1;
      const px = c.getContext("2d").getImageData(300 * dpr, 300 * dpr, 1, 1).data;
      return px[0] > 200 && px[1] < 60 && px[2] < 60;
    });

    // An edit, then the tab closes 100 ms later: the keepalive save lands.
    await page.keyboard.press("r");
    await drag(page, [600, 100], [700, 180]);
    await page.waitForTimeout(100);
    await page.close({ runBeforeUnload: false });
    const other = await context.newPage();
    await other.goto(`${service.origin}/diagrams`);
    let rectangles = 0;
    for (let i = 0; i < 50 && rectangles === 0; i++) {
      const r = await pageApi(other, "GET", `/api/diagrams/${id}`);
      rectangles = JSON.parse(r.body.scene).elements.filter((e) => e.type === "rectangle").length;
      if (!rectangles) await other.waitForTimeout(100);
    }
    assert.equal(rectangles, 1);
    await context.close();
  });

  it("exports an .excalidraw file that imports beside the drawing in one undo step; r in the name field is an r", async () => {
    const { context, page } = await signedInPage("export");
    const made = await pageApi(page, "POST", "/api/diagrams", { name: "Plan" });
    const id = made.body.id;
    await page.goto(`${service.origin}/diagrams/${id}`);
    await page.getByRole("application", { name: "Diagram canvas" }).focus();
    await page.keyboard.press("r");
    await drag(page, [100, 100], [200, 180]);
    await page.keyboard.press("o");
    await drag(page, [300, 100], [400, 180]);
    await waitSaved(page);

    await page.keyboard.press("Control+Shift+E");
    const dialog = page.getByRole("dialog", { name: "Export and import" });
    await dialog.waitFor();
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      dialog.getByRole("button", { name: "Save as .excalidraw" }).click(),
    ]);
    assert.equal(download.suggestedFilename(), "Plan.excalidraw");
    const path = await download.path();
    const exported = JSON.parse(await (await import("node:fs/promises")).readFile(path, "utf8"));
    assert.equal(exported.type, "excalidraw");
    assert.equal(exported.elements.length, 2);

    const [chooser] = await Promise.all([
      page.waitForEvent("filechooser"),
      dialog.getByRole("button", { name: "Import file" }).click(),
    ]);
    await chooser.setFiles(path);
    await until(async () => live(await storedScene(page, id)).length === 4);
    const scene = await storedScene(page, id);
    const before = live(scene).slice(0, 2);
    const imported = live(scene).slice(2);
    const rightEdge = Math.max(...before.map((e) => e.x + e.width));
    assert.ok(
      imported.every((e) => e.x > rightEdge),
      "imported beside the drawing",
    );
    assert.ok(
      imported.every((e) => !before.some((b) => b.id === e.id)),
      "fresh ids",
    );
    await page.getByRole("application", { name: "Diagram canvas" }).focus();
    await page.keyboard.press("Control+z");
    await until(async () => live(await storedScene(page, id)).length === 2);

    // The context menu acts on the selection.
    await page.keyboard.press("Control+a");
    const cbox = await canvasBox(page);
    await page.mouse.click(cbox.x + 600, cbox.y + 600, { button: "right" });
    const menu = page.getByRole("menu", { name: "Diagram actions" });
    await menu.getByRole("menuitem", { name: "Delete" }).click();
    await until(async () => live(await storedScene(page, id)).length === 0);

    // A line placed point by point: each click adds a point, Enter finishes.
    await page.keyboard.press("l");
    for (const [x, y] of [
      [100, 500],
      [200, 560],
      [300, 500],
    ])
      await page.mouse.click(cbox.x + x, cbox.y + y);
    await page.keyboard.press("Enter");
    await until(async () => {
      const lines = live(await storedScene(page, id)).filter((e) => e.type === "line");
      return lines.length === 1 && lines[0].points.length === 3;
    });

    // Typing in the name field types; no tool shortcut fires.
    await page.getByRole("button", { name: "Plan" }).click();
    const field = page.getByRole("textbox", { name: "Diagram name" });
    await field.fill("");
    await field.pressSequentially("rr");
    await field.press("Enter");
    await page.getByRole("button", { name: "rr", exact: true }).waitFor();
    assert.equal((await pageApi(page, "GET", `/api/diagrams/${id}`)).body.name, "rr");
    assert.equal(
      await page.locator('[data-tool="rectangle"]').getAttribute("aria-pressed"),
      "false",
    );
    await context.close();
  });

  it("lists, searches, renames, trashes and restores diagrams; pages pass axe in light and dark", async () => {
    const { context, page } = await signedInPage("pages");
    for (const name of ["Alpha", "Beta 100%", "Gamma"])
      await pageApi(page, "POST", "/api/diagrams", { name });
    const shot = process.env.QV_SCREENSHOTS;
    for (const theme of ["light", "dark"]) {
      await page.evaluate((t) => localStorage.setItem("theme", t), theme);
      await page.goto(`${service.origin}/diagrams`);
      await page.getByRole("link", { name: "Gamma", exact: true }).waitFor();
      assert.deepEqual(await accessibilityProblems(page), [], `list in ${theme}`);
      if (shot) await page.screenshot({ path: `${shot}/diagrams-list-${theme}.png` });
    }
    await page.getByRole("searchbox", { name: "Search diagrams" }).fill("100%");
    await page.getByRole("link", { name: "Gamma", exact: true }).waitFor({ state: "detached" });
    await page.getByRole("link", { name: "Beta 100%", exact: true }).waitFor();
    await page.getByRole("searchbox", { name: "Search diagrams" }).fill("nothing like it");
    await page.getByRole("button", { name: "Clear search" }).click();
    await page.getByRole("link", { name: "Gamma", exact: true }).waitFor();

    await page.getByRole("link", { name: "Edit Alpha" }).click();
    await page.getByRole("heading", { name: "Edit diagram" }).waitFor();
    assert.deepEqual(await accessibilityProblems(page), [], "rename page");
    await page.getByLabel("Name").fill("   ");
    await page.getByRole("button", { name: "Save diagram" }).click();
    await page.getByText("Give the diagram a name.").waitFor();
    await page.getByLabel("Name").fill("Alpha two");
    await page.getByRole("button", { name: "Save diagram" }).click();
    await page.getByRole("link", { name: "Alpha two", exact: true }).waitFor();

    await page.getByRole("link", { name: "Edit Gamma" }).click();
    await page.getByRole("button", { name: "Move to trash" }).click();
    await page.getByRole("link", { name: "Open the trash" }).click();
    await page.getByRole("heading", { name: "Trash" }).waitFor();
    await page
      .getByText("Items in the trash still use storage until you delete them forever.")
      .waitFor();
    assert.deepEqual(await accessibilityProblems(page), [], "trash page");
    await page.getByRole("button", { name: "Restore" }).click();
    await page.getByText("Restored Gamma.").waitFor();
    await page.getByText("The trash is empty.").waitFor();

    // The canvas in both themes.
    const d = (await pageApi(page, "GET", "/api/diagrams?q=alpha")).body.items[0];
    for (const theme of ["light", "dark"]) {
      await page.evaluate((t) => localStorage.setItem("theme", t), theme);
      await page.goto(`${service.origin}/diagrams/${d.id}`);
      await page.getByRole("application", { name: "Diagram canvas" }).focus();
      if (theme === "light") {
        await page.keyboard.press("r");
        await drag(page, [120, 120], [320, 240]);
        await page.keyboard.press("a");
        await drag(page, [330, 180], [520, 180]);
        await page.keyboard.press("t");
        const box = await canvasBox(page);
        await page.mouse.click(box.x + 540, box.y + 170);
        await page.keyboard.type("Hello");
        await page.keyboard.press("Escape");
        await waitSaved(page);
      }
      assert.deepEqual(await accessibilityProblems(page), [], `canvas in ${theme}`);
      if (shot) await page.screenshot({ path: `${shot}/diagrams-canvas-${theme}.png` });
    }
    const missing = `${service.origin}/diagrams/00000000-0000-4000-8000-000000000000`;
    await page.goto(missing);
    await page.getByRole("heading", { name: "Diagram not found" }).waitFor();
    await page.getByText("This diagram no longer exists.").waitFor();
    await context.close();
  });

  it("never opens an unreadable stored or device scene as an empty canvas that saves over it", async () => {
    const { context, page } = await signedInPage("damaged");
    const made = await pageApi(page, "POST", "/api/diagrams", { name: "Kept" });
    const id = made.body.id;
    const good = JSON.stringify({
      type: "excalidraw",
      elements: [{ id: "k", type: "rectangle", x: 50, y: 50, width: 80, height: 60 }],
    });
    await pageApi(page, "PATCH", `/api/diagrams/${id}`, { scene: good, version: 1 });
    // A damaged device record: the stored drawing opens and nothing is saved.
    await page.evaluate(
      (id) =>
        localStorage.setItem(
          `quorvantis:diagrams:unsaved:${id}`,
          JSON.stringify({ at: 1, scene: "{broken" }),
        ),
      id,
    );
    await page.goto(`${service.origin}/diagrams/${id}`);
    await page
      .getByRole("region", { name: "Notifications" })
      .getByText("The edits kept on this device could not be read, so the saved diagram is shown.")
      .waitFor();
    await page.waitForTimeout(800);
    let stored = (await pageApi(page, "GET", `/api/diagrams/${id}`)).body;
    assert.equal(stored.version, 2);
    assert.equal(stored.scene, good);
    // A damaged stored scene (written behind the service's back) is not opened at all.
    const { readdirSync } = await import("node:fs");
    const { execFileSync } = await import("node:child_process");
    const db = readdirSync(service.dataDir).find((f) => f.endsWith(".db"));
    execFileSync("sqlite3", [
      `${service.dataDir}/${db}`,
      `UPDATE diagrams SET scene = '{"elements": [' WHERE id = '${id}'`,
    ]);
    await page.goto(`${service.origin}/diagrams/${id}`);
    await page.getByRole("heading", { name: "This diagram can't be opened" }).waitFor();
    assert.equal(await page.getByRole("application", { name: "Diagram canvas" }).count(), 0);
    stored = (await pageApi(page, "GET", `/api/diagrams/${id}`)).body;
    assert.equal(stored.version, 2);
    assert.equal(stored.scene, '{"elements": [');
    await context.close();
  });
});
