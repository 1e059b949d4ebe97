// Diagrams render in a sandboxed frame: labels that carry HTML, or a directive turning HTML
// labels on, never put markup into the app's page; the diagram still shows as a clean SVG.
import { after, before, it } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, newEmail, pageApi, signIn, startService } from "./harness.mjs";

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

it(
  "renders hostile diagram labels without letting markup reach the page",
  { timeout: 90000 },
  async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const refusals = [];
    page.on("console", (m) => {
      // Refusals in the renderer frame quote its own script-src, 'self' alone: the library's
      // attempts happened there and were stopped by the frame's policy and sandbox.
      const inFrame = m.text().includes("directive 'script-src 'self''");
      if (/Content.Security.Policy/i.test(m.text()) && !inFrame) refusals.push(m.text());
    });
    await signIn(page, service, newEmail("diagrams"));
    const body = [
      "# Diagrams",
      "",
      "```mermaid",
      '%%{init: {"flowchart": {"htmlLabels": true}, "htmlLabels": true}}%%',
      "flowchart LR",
      '  A["`<img src=x onerror=window.__pwned=1>`"] --> B["<b>bold</b>"]',
      "  B --> C[Plain label]",
      "```",
      "",
      "After the diagram.",
    ].join("\n");
    const note = await pageApi(page, "POST", "/api/notes", { folderId: null, body });
    assert.equal(note.status, 200);
    await page.goto(`${service.origin}/notes/${note.body.id}`);
    const diagram = page.locator(".note-pane .cm-diagram svg");
    await diagram.waitFor({ timeout: 30000 });
    assert.match(await diagram.textContent(), /Plain label/);
    const found = await page.evaluate(() => ({
      pwned: "__pwned" in window,
      images: document.querySelectorAll("img[src='x'], .cm-diagram img").length,
      foreign: document.querySelectorAll(".cm-diagram foreignObject, .cm-diagram b").length,
      // Nothing of the library's scratch work in the page itself.
      scratch: document.querySelectorAll("body > div[id^='dqv-diagram']").length,
      frameSandbox: document
        .querySelector("iframe[title='Diagram renderer']")
        ?.getAttribute("sandbox"),
    }));
    assert.deepEqual(found, {
      pwned: false,
      images: 0,
      foreign: 0,
      scratch: 0,
      frameSandbox: "allow-scripts",
    });
    assert.deepEqual(refusals, []);
    await context.close();
  },
);
