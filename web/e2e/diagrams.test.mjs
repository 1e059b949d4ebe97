import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { accessibilityProblems, launchBrowser, newEmail, pageApi, signIn, startService } from "./harness.mjs";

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
    await page.mouse.move(box.x + from[0] + ((to[0] - from[0]) * i) / 5, box.y + from[1] + ((to[1] - from[1]) * i) / 5);
  }
  await page.mouse.up();
}

async function waitSaved(page) {
  await page.getByRole("status").filter({ hasText: /^Saved$/ }).waitFor();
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
    assert.deepEqual(live(scene).map((e) => e.type), ["rectangle", "rectangle", "arrow"]);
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
    assert.ok(end[1] > moved.y - 20 && end[1] < moved.y + moved.height + 20, `end ${end} vs ${moved.y}`);

    // Undo puts the shape back.
    await page.keyboard.press("Control+z");
    await waitSaved(page);
    scene = await storedScene(page, id);
    assert.equal(live(scene).find((e) => e.id === b.id).y, b.y);
    await context.close();
  });
});
