import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, newEmail, pageApi, signIn, startService } from "./harness.mjs";

// One account, two browser contexts (two devices) on the same note.

let service;
let browser;
// Two signed-in devices; sign-in links are limited per address, so they are made once.
let a;
let b;

async function device(email) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await signIn(page, service, email);
  return { context, page };
}

before(async () => {
  service = await startService();
  browser = await launchBrowser();
  const email = newEmail("notes");
  a = await device(email);
  b = await device(email);
});
after(async () => {
  await a?.context.close().catch(() => {});
  await b?.context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

const api = pageApi;

async function newNote(page, body) {
  const r = await api(page, "POST", "/api/notes", { folderId: null, body });
  assert.equal(r.status, 200, JSON.stringify(r.body));
  return r.body;
}

async function openNote(page, id) {
  await page.goto(`${service.origin}/notes/${id}`);
  await page.locator(".note-pane .cm-content").waitFor();
}

const editorText = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".note-pane .cm-line")].map((l) => l.textContent).join("\n"),
  );

/** Puts the cursor at the end of a line (1-based) and types. */
async function typeAtLineEnd(page, line, text) {
  await page
    .locator(".note-pane .cm-line")
    .nth(line - 1)
    .click();
  await page.keyboard.press("End");
  await page.keyboard.type(text);
}

const status = (page) => page.locator(".note-save-status");

async function waitForSaved(page, timeout = 15000) {
  await page.locator('.note-save-status[data-status="saved"]').waitFor({ timeout });
}

async function serviceBody(page, id) {
  return (await api(page, "GET", `/api/notes/${id}`)).body.body;
}

const lines = (...l) => l.join("\n") + "\n";

/**
 * A five-line note open on both devices: device a types " A" on one line and saves, then device
 * b types " B" on another.
 */
async function editOnBoth(lineA, lineB) {
  const note = await newNote(a.page, lines("one", "two", "three", "four", "five"));
  await openNote(a.page, note.id);
  await openNote(b.page, note.id);

  await typeAtLineEnd(a.page, lineA, " A");
  await waitForSaved(a.page);
  await typeAtLineEnd(b.page, lineB, " B");
  return note;
}

describe("editing one note in two places", () => {
  it(
    "keeps edits on lines 1 and 5 without a banner, and undo takes back only mine",
    {
      timeout: 90000,
    },
    async () => {
      const note = await editOnBoth(1, 5);
      await b.page.waitForFunction(() =>
        document.querySelector(".note-pane .cm-content")?.textContent?.includes("one A"),
      );
      await waitForSaved(b.page);
      assert.equal(await b.page.locator(".note-conflict").count(), 0);
      assert.equal(
        await serviceBody(b.page, note.id),
        lines("one A", "two", "three", "four", "five B"),
      );

      await b.page.locator(".note-pane .cm-content").focus();
      await b.page.keyboard.press("Control+z");
      await waitForSaved(b.page);
      const text = await editorText(b.page);
      assert.match(text, /^one A\n/);
      assert.match(text, /\nfive\n?$/);
    },
  );

  it(
    "shows the conflict banner for edits on lines 2 and 3, and overwrite wins",
    {
      timeout: 90000,
    },
    async () => {
      const note = await editOnBoth(2, 3);
      await b.page.getByText("This note was changed somewhere else").waitFor({ timeout: 15000 });
      assert.equal(await status(b.page).textContent(), "Not saved: changed elsewhere");
      assert.equal(
        await serviceBody(b.page, note.id),
        lines("one", "two A", "three", "four", "five"),
      );

      await b.page.getByRole("button", { name: "Overwrite with mine" }).click();
      await waitForSaved(b.page);
      assert.equal(
        await serviceBody(b.page, note.id),
        lines("one", "two", "three B", "four", "five"),
      );
    },
  );
});

describe("saving through trouble", () => {
  it(
    "retries while offline, keeps the unsaved record, and saves once back",
    {
      timeout: 90000,
    },
    async () => {
      const note = await newNote(a.page, lines("start"));
      await openNote(a.page, note.id);
      await a.context.setOffline(true);
      await typeAtLineEnd(a.page, 1, " offline");
      await a.page.getByText(/Could not save: .*Retrying…/).waitFor({ timeout: 15000 });
      const stored = await a.page.evaluate(
        (id) => localStorage.getItem(`quorvantis:notes:unsaved:${id}`),
        note.id,
      );
      assert.ok(stored, "the unsaved record is kept");
      assert.equal(JSON.parse(stored).fields.body, lines("start offline"));
      await a.context.setOffline(false);
      await waitForSaved(a.page, 30000);
      assert.equal(await serviceBody(a.page, note.id), lines("start offline"));
    },
  );

  it(
    "warns before a reload with edits it could not save, and restores them with the notice",
    {
      timeout: 90000,
    },
    async () => {
      // Edits held by a conflict are not sent as the page goes away: they live only in this
      // device's store until the user settles the conflict.
      const note = await newNote(a.page, lines("one", "two", "three"));
      await openNote(a.page, note.id);
      const latest = (await api(b.page, "GET", `/api/notes/${note.id}`)).body;
      await api(b.page, "PATCH", `/api/notes/${note.id}`, {
        version: latest.version,
        body: lines("one", "two B", "three"),
      });
      await typeAtLineEnd(a.page, 3, " A");
      await a.page.getByText("This note was changed somewhere else").waitFor({ timeout: 15000 });
      let warned = false;
      a.page.once("dialog", (d) => {
        warned = d.type() === "beforeunload";
        void d.accept();
      });
      await a.page.reload();
      await a.page.getByText("Restored edits that had not been saved.").waitFor();
      assert.ok(warned, "the browser asked before leaving");
      assert.match(await editorText(a.page), /three A/);
      await a.page.getByText("This note was changed somewhere else").waitFor({ timeout: 15000 });
      await a.page.getByRole("button", { name: "Overwrite with mine" }).click();
      await waitForSaved(a.page);
      assert.equal(await serviceBody(a.page, note.id), lines("one", "two", "three A"));
    },
  );

  it("saves what was typed right before the tab closed", { timeout: 60000 }, async () => {
    const note = await newNote(a.page, lines("close"));
    const tab = await a.context.newPage();
    await openNote(tab, note.id);
    await typeAtLineEnd(tab, 1, " now");
    await tab.close({ runBeforeUnload: true });
    let body;
    for (let i = 0; i < 50; i++) {
      body = await serviceBody(a.page, note.id);
      if (body === lines("close now")) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(body, lines("close now"));
  });
});

describe("the workspace", () => {
  it(
    "creates, renames, trashes and restores a note from the explorer",
    { timeout: 60000 },
    async () => {
      await a.page.goto(`${service.origin}/notes`);
      await a.page.locator(".explorer-toolbar").getByRole("button", { name: "New note" }).click();
      await a.page.waitForURL(/\/notes\/[0-9a-f-]{36}$/);
      await a.page.getByRole("textbox", { name: "Title", exact: true }).fill("Explorer note");
      await waitForSaved(a.page);
      const row = a.page.getByRole("treeitem").filter({ hasText: "Explorer note" });
      await row.waitFor();
      await row.getByRole("button", { name: /Actions for/ }).click();
      await a.page.getByRole("menuitem", { name: "Move to trash" }).click();
      await a.page
        .getByRole("region", { name: "Undo" })
        .getByText('Moved "Explorer note" to the trash.')
        .waitFor();
      await a.page.goto(`${service.origin}/notes/trash`);
      await a.page.getByText("Explorer note").waitFor();
      await a.page.getByRole("button", { name: "Restore" }).first().click();
      await a.page.getByRole("link", { name: "Restored" }).waitFor();
    },
  );

  it(
    "opens the existing note when the quick switcher creates a title that is taken",
    {
      timeout: 60000,
    },
    async () => {
      const existing = (
        await api(a.page, "POST", "/api/notes", { folderId: null, title: "Taken title" })
      ).body;
      await a.page.goto(`${service.origin}/notes`);
      await a.page.locator(".explorer-toolbar").getByRole("button", { name: "New note" }).waitFor();
      await a.page.keyboard.press("Control+o");
      const box = a.page
        .getByRole("dialog", { name: "Quick switcher" })
        .getByLabel("Quick switcher");
      await box.fill("taken title");
      await a.page.getByRole("option", { name: "Taken title" }).waitFor();
      assert.equal(await a.page.getByRole("option", { name: /^Create/ }).count(), 0);
      await box.press("Shift+Enter");
      await a.page.waitForURL(`${service.origin}/notes/${existing.id}`);
      await a.page
        .getByRole("region", { name: "Notifications" })
        .getByText("A note titled “taken title” already exists, so it was opened.")
        .waitFor();
    },
  );

  it(
    "moves a folder by dragging, and refuses a drop into its own subfolder",
    {
      timeout: 60000,
    },
    async () => {
      const outer = (
        await api(a.page, "POST", "/api/note-folders", { name: "Outer", parentId: null })
      ).body;
      const inner = (
        await api(a.page, "POST", "/api/note-folders", { name: "Inner", parentId: outer.id })
      ).body;
      const target = (
        await api(a.page, "POST", "/api/note-folders", { name: "Target", parentId: null })
      ).body;
      await a.page.goto(`${service.origin}/notes`);
      const folderButton = (name) => a.page.locator(".tree-folder", { hasText: name });
      await folderButton("Outer").click();
      await folderButton("Inner").waitFor();
      await folderButton("Outer").dragTo(folderButton("Inner"));
      const tree = async () => (await api(a.page, "GET", "/api/notes/tree")).body.folders;
      assert.equal((await tree()).find((f) => f.id === outer.id).parentId, null);
      await folderButton("Outer").dragTo(folderButton("Target"));
      for (let i = 0; i < 50; i++) {
        if ((await tree()).find((f) => f.id === outer.id).parentId === target.id) break;
        await new Promise((r) => setTimeout(r, 100));
      }
      assert.equal((await tree()).find((f) => f.id === outer.id).parentId, target.id);
      assert.equal((await tree()).find((f) => f.id === inner.id).parentId, outer.id);
    },
  );

  it(
    "names a second new folder “New folder 2” and lets untitled notes sit side by side",
    {
      timeout: 60000,
    },
    async () => {
      const before = (await api(a.page, "GET", "/api/notes/tree")).body;
      const taken = new Set(before.folders.filter((f) => f.parentId === null).map((f) => f.name));
      await a.page.goto(`${service.origin}/notes`);
      for (let i = 0; i < 2; i++) {
        await a.page
          .locator(".explorer-toolbar")
          .getByRole("button", { name: "New folder" })
          .click();
        const box = a.page.getByLabel("Folder name");
        await box.waitFor();
        await box.press("Escape");
        await box.waitFor({ state: "detached" });
      }
      const names = (await api(a.page, "GET", "/api/notes/tree")).body.folders
        .filter((f) => f.parentId === null && !taken.has(f.name))
        .map((f) => f.name)
        .sort();
      assert.equal(names.length, 2);
      assert.ok(
        names.every((n) => /^New folder( \d+)?$/.test(n)),
        names.join(", "),
      );
      for (let i = 0; i < 2; i++) {
        await a.page.locator(".explorer-toolbar").getByRole("button", { name: "New note" }).click();
        await a.page.waitForURL(/\/notes\/[0-9a-f-]{36}$/);
        await a.page.getByRole("textbox", { name: "Title", exact: true }).waitFor();
      }
      assert.equal(await a.page.locator(".explorer-toast").count(), 0);
    },
  );

  it("searches notes with a tag filter and remembers the search", { timeout: 60000 }, async () => {
    const hit = (
      await api(a.page, "POST", "/api/notes", {
        folderId: null,
        title: "Orbital mechanics",
        body: "Kepler wrote about ellipses.\n",
        tags: ["space"],
      })
    ).body;
    await api(a.page, "POST", "/api/notes", {
      folderId: null,
      title: "Garden",
      body: "Ellipses of flower beds.\n",
    });
    await a.page.goto(`${service.origin}/notes`);
    await a.page.locator(".explorer-toolbar").waitFor();
    await a.page.keyboard.press("Control+Shift+f");
    const dialog = a.page.getByRole("dialog", { name: "Search notes" });
    await dialog.getByText("Type to search every note. Add tag:name to filter by tag.").waitFor();
    const box = dialog.getByRole("combobox", { name: "Search notes" });
    await box.fill("tag:space   ellipses");
    const options = dialog.getByRole("option");
    await options.first().waitFor();
    assert.equal(await options.count(), 1);
    assert.match(await options.first().textContent(), /Orbital mechanics/);
    assert.match((await options.first().locator("mark").textContent()).toLowerCase(), /ellipses/);
    await box.press("Enter");
    await a.page.waitForURL(`${service.origin}/notes/${hit.id}`);
    await a.page.keyboard.press("Control+Shift+f");
    await dialog.getByRole("heading", { name: "Recent searches" }).waitFor();
    await dialog.getByRole("option", { name: "tag:space ellipses" }).waitFor();
    await box.fill("nothing matches this");
    await dialog.getByText("No notes match “nothing matches this”.").waitFor();
    await box.press("Escape");
  });

  it("shows Note not found for a note that does not exist", { timeout: 30000 }, async () => {
    await a.page.goto(`${service.origin}/notes/00000000-0000-4000-8000-000000000000`);
    await a.page.getByRole("heading", { name: "Note not found" }).waitFor();
  });
});
