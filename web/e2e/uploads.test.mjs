import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser, newEmail, pageApi, signIn, startService } from "./harness.mjs";

// The upload queue and its panel, driven through the files explorer against a real service and
// its embedded object store.

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const api = pageApi;

/** The entries of one folder (null: the top), as "kind name" texts. */
async function listing(page, folderId) {
  const q = folderId ? `?folderId=${folderId}` : "";
  const r = await api(page, "GET", `/api/files${q}`);
  assert.equal(r.status, 200, JSON.stringify(r.body));
  return r.body.items;
}

const names = (items) => items.map((e) => `${e.kind} ${e.name}`).sort();

/**
 * Holds every PUT to the object store until released, so uploads stay in flight. Resolves the
 * returned `arrived(n)` once n transfers are being held.
 */
async function holdTransfers(page) {
  const held = [];
  const waiters = [];
  await page.route("**/objects/**", (route) => {
    if (route.request().method() !== "PUT") return route.continue();
    held.push(route);
    for (const w of waiters.splice(0)) w();
  });
  return {
    async arrived(n) {
      while (held.length < n) await new Promise((r) => waiters.push(r));
    },
    async release() {
      await page.unroute("**/objects/**");
      for (const route of held.splice(0)) await route.continue().catch(() => {});
    },
  };
}

/**
 * Drops a folder from the operating system onto an element: the drop's items carry directory
 * entries, read batch by batch like the browser's own.
 */
function dropFolder(page, selector, tree) {
  return page.evaluate(
    ([selector, tree]) => {
      const file = (name, text) =>
        new File([text], name, { type: name.endsWith(".pdf") ? "application/pdf" : "" });
      const entry = (name, node) =>
        typeof node === "string"
          ? {
              name,
              isFile: true,
              isDirectory: false,
              file: (ok) => setTimeout(() => ok(file(name, node))),
            }
          : {
              name,
              isFile: false,
              isDirectory: true,
              createReader() {
                let given = false;
                const children = Object.entries(node).map(([n, c]) => entry(n, c));
                return {
                  readEntries(ok) {
                    const batch = given ? [] : children;
                    given = true;
                    setTimeout(() => ok(batch));
                  },
                };
              },
            };
      const roots = Object.entries(tree).map(([n, c]) => entry(n, c));
      const data = {
        types: ["Files"],
        items: roots.map((r) => ({
          kind: "file",
          type: "",
          webkitGetAsEntry: () => r,
          getAsFile: () => file(r.name, ""),
        })),
        files: roots.map((r) => file(r.name, "")),
        getData: () => "",
        setData() {},
        dropEffect: "copy",
        effectAllowed: "all",
      };
      const target = document.querySelector(selector);
      if (!target) throw new Error(`nothing matches ${selector}`);
      for (const type of ["dragenter", "dragover", "drop"]) {
        const e = new Event(type, { bubbles: true, cancelable: true });
        Object.defineProperty(e, "dataTransfer", { value: data });
        target.dispatchEvent(e);
      }
    },
    [selector, tree],
  );
}

/** Where the explorer takes drops of files from the operating system: its list. */
const LIST = ".files-list";

describe("uploads", () => {
  let service;
  let context;
  let page;
  before(async () => {
    service = await startService();
    context = await browser.newContext();
    page = await context.newPage();
    await signIn(page, service, newEmail("uploads"));
  });
  after(async () => {
    await context?.close().catch(() => {});
    await service?.stop();
  });

  it("a dropped folder lands as folders made once each, with its files in the right places and no system clutter", async () => {
    await page.goto(`${service.origin}/files`);
    await page.locator(LIST).waitFor();
    const transfers = await holdTransfers(page);
    await dropFolder(page, LIST, {
      course: {
        week1: { "slides.pdf": "%PDF-1.4 slides" },
        "notes.txt": "week one notes",
        ".DS_Store": "junk",
      },
    });
    const panel = page.getByRole("region", { name: "Uploads" });
    await transfers.arrived(2);
    await panel.getByRole("heading", { name: "Uploading 2 files" }).waitFor();
    assert.equal(await panel.getByText("0%").count(), 1);
    await transfers.release();
    await panel.getByRole("heading", { name: "2 uploaded" }).waitFor();
    assert.equal(await panel.getByRole("img", { name: "Uploaded" }).count(), 2);

    const top = await listing(page, null);
    assert.deepEqual(names(top), ["folder course"]);
    const course = top[0];
    const inCourse = await listing(page, course.id);
    assert.deepEqual(names(inCourse), ["file notes.txt", "folder week1"]);
    const week1 = inCourse.find((e) => e.name === "week1");
    const inWeek1 = await listing(page, week1.id);
    assert.deepEqual(names(inWeek1), ["file slides.pdf"]);
    assert.equal(inWeek1[0].contentType, "application/pdf");
    const search = await api(page, "GET", "/api/files?q=DS_Store");
    assert.deepEqual(search.body.items, []);

    // The explorer shows what arrived.
    await page.locator(LIST).getByText("course", { exact: true }).waitFor();
    await panel.getByRole("button", { name: "Close uploads" }).click();
    await panel.waitFor({ state: "detached" });
    await page.goto(`${service.origin}/files/${course.id}`);
    await page.locator(LIST).getByText("week1", { exact: true }).waitFor();
    await page.locator(LIST).getByText("notes.txt", { exact: true }).waitFor();
  });

  it("a chosen folder keeps its inner folders", async () => {
    const root = mkdtempSync(join(tmpdir(), "qv-upload-"));
    try {
      mkdirSync(join(root, "term", "labs"), { recursive: true });
      writeFileSync(join(root, "term", "labs", "lab1.txt"), "lab one");
      writeFileSync(join(root, "term", "Thumbs.db"), "junk");
      await page.goto(`${service.origin}/files`);
      await page.locator(LIST).waitFor();
      await page.locator("input[type=file][webkitdirectory]").setInputFiles(join(root, "term"));
      const panel = page.getByRole("region", { name: "Uploads" });
      await panel.getByRole("heading", { name: "1 uploaded" }).waitFor();
      const term = (await listing(page, null)).find((e) => e.name === "term");
      assert.ok(term, "the chosen folder was made");
      const inTerm = await listing(page, term.id);
      assert.deepEqual(names(inTerm), ["folder labs"]);
      assert.deepEqual(names(await listing(page, inTerm[0].id)), ["file lab1.txt"]);
      await panel.getByRole("button", { name: "Close uploads" }).click();
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });

  it("cancelling an upload whose record was made leaves no file behind", async () => {
    await page.goto(`${service.origin}/files`);
    await page.locator(LIST).waitFor();
    const transfers = await holdTransfers(page);
    const started = page.waitForResponse(
      (r) => r.request().method() === "POST" && r.url().endsWith("/api/files/uploads"),
    );
    const purged = page.waitForResponse(
      (r) => r.request().method() === "DELETE" && /\/api\/files\/[^/]+\/purge$/.test(r.url()),
    );
    await page.locator("input[type=file]:not([webkitdirectory])").setInputFiles({
      name: "held.pdf",
      mimeType: "application/pdf",
      buffer: Buffer.alloc(4096, 1),
    });
    await transfers.arrived(1);
    const fileId = (await (await started).json()).file.id;
    const panel = page.getByRole("region", { name: "Uploads" });
    await panel.getByRole("heading", { name: "Uploading 1 file" }).waitFor();
    await panel.getByRole("button", { name: "Cancel held.pdf" }).click();
    await panel.getByText("Cancelled").waitFor();
    await panel.getByRole("button", { name: "Retry held.pdf" }).waitFor();
    assert.equal((await purged).status(), 204);
    await transfers.release();
    const top = await listing(page, null);
    assert.ok(!top.some((e) => e.name === "held.pdf"), "the cancelled file is not listed");
    // Completing a record still waiting for its bytes is refused with 409; this one is gone.
    assert.equal((await api(page, "POST", `/api/files/${fileId}/complete`)).status, 404);
    await panel.getByRole("heading", { name: "0 uploaded" }).waitFor();
    await panel.getByRole("button", { name: "Close uploads" }).click();
    await panel.waitFor({ state: "detached" });
  });
  it("an update notice waits while files upload, and reloads once they are done", async () => {
    await page.goto(`${service.origin}/files`);
    await page.locator(LIST).waitFor();
    await page.evaluate(() => (window.__samePage = true));
    const transfers = await holdTransfers(page);
    await page
      .locator("input[type=file]:not([webkitdirectory])")
      .setInputFiles({ name: "waiting.txt", mimeType: "text/plain", buffer: Buffer.from("wait") });
    await transfers.arrived(1);
    await page.evaluate(() =>
      window.dispatchEvent(new Event("vite:preloadError", { cancelable: true })),
    );
    const notices = page.getByRole("region", { name: "App updates" });
    await notices.getByText("Quorvantis was updated.").waitFor();
    await notices.getByRole("button", { name: "Reload" }).click();
    await notices.getByText("Files are still uploading. Reload when they finish.").waitFor();
    assert.equal(await page.evaluate(() => window.__samePage), true, "the page stayed");
    await transfers.release();
    const panel = page.getByRole("region", { name: "Uploads" });
    await panel.getByRole("heading", { name: "1 uploaded" }).waitFor();
    await notices.getByRole("button", { name: "Reload" }).click();
    await page.waitForFunction(() => window.__samePage === undefined);
    await page.locator(LIST).waitFor();
    assert.equal(await panel.count(), 0, "a new page starts with no uploads");
  });
});

describe("uploads switched off", () => {
  let service;
  let context;
  let page;
  before(async () => {
    service = await startService({ args: ["--uploads-disabled"] });
    context = await browser.newContext();
    page = await context.newPage();
    await signIn(page, service, newEmail("no-uploads"));
  });
  after(async () => {
    await context?.close().catch(() => {});
    await service?.stop();
  });

  it("the explorer says so, its upload buttons are disabled and a drop is refused", async () => {
    await page.goto(`${service.origin}/files`);
    await page.getByText("Uploads are unavailable right now.", { exact: true }).waitFor();
    assert.equal(
      await page.getByRole("button", { name: "Upload files" }).first().isDisabled(),
      true,
    );
    assert.equal(await page.getByRole("button", { name: "Upload a folder" }).isDisabled(), true);
    let asked = 0;
    page.on("request", (r) => {
      if (r.url().endsWith("/api/files/uploads")) asked++;
    });
    await dropFolder(page, LIST, { "slides.pdf": "%PDF-1.4" });
    await page
      .getByRole("alert")
      .getByText("Uploads are unavailable right now. Try again later.")
      .waitFor();
    assert.equal(asked, 0, "nothing was queued");
    assert.equal(await page.getByRole("region", { name: "Uploads" }).count(), 0);
  });
});
