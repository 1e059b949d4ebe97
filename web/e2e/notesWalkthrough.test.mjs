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

// A new user's first steps in notes: what is shown and saved is always what was typed last.

let service;
let browser;
let context;
let page;

before(async () => {
  service = await startService();
  browser = await launchBrowser();
  context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  page = await context.newPage();
  await signIn(page, service, newEmail("walkthrough"));
});
after(async () => {
  await context?.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

const api = pageApi;

async function newNote(p, fields) {
  const r = await api(p, "POST", "/api/notes", { folderId: null, ...fields });
  assert.equal(r.status, 200, JSON.stringify(r.body));
  return r.body;
}

async function openNote(p, id) {
  await p.goto(`${service.origin}/notes/${id}`);
  await p.locator(".note-pane .cm-content").waitFor();
}

const editorText = (p) =>
  p.evaluate(() =>
    [...document.querySelectorAll(".note-pane .cm-line")].map((l) => l.textContent).join("\n"),
  );

async function waitForSaved(p) {
  await p.waitForFunction(
    () => document.querySelector(".note-save-status")?.getAttribute("data-status") === "saved",
    undefined,
    { timeout: 15000 },
  );
}

const stored = async (p, id) => (await api(p, "GET", `/api/notes/${id}`)).body;

async function typeAtLineEnd(p, line, text) {
  await p
    .locator(".note-pane .cm-line")
    .nth(line - 1)
    .click();
  await p.keyboard.press("End");
  await p.keyboard.type(text);
}

describe("what a note shows", () => {
  it(
    "shows the edited text after following a mention and going Back, and saves without a banner",
    { timeout: 60000 },
    async () => {
      const b = await newNote(page, { title: "Back target", body: "target\n" });
      const a = await newNote(page, { title: "Back source", body: `alpha\n\n@[${b.id}]\n` });
      await openNote(page, a.id);
      await typeAtLineEnd(page, 1, " edited");
      await waitForSaved(page);
      await page.locator(".note-pane .cm-mention").click();
      await page.waitForURL(`${service.origin}/notes/${b.id}`);
      await page.locator(".note-pane .cm-content", { hasText: "target" }).waitFor();
      await page.goBack();
      await page.waitForURL(`${service.origin}/notes/${a.id}`);
      await page.locator(".note-pane .cm-content", { hasText: "alpha edited" }).waitFor();
      await typeAtLineEnd(page, 1, " again");
      await waitForSaved(page);
      assert.equal(await page.locator(".note-conflict").count(), 0);
      assert.equal(await page.title(), "Back source · Quorvantis");
      for (const [path, scheme] of [
        [`/notes/${a.id}`, "dark"],
        [`/notes/${a.id}`, "light"],
        ["/notes/trash", "dark"],
        ["/notes/trash", "light"],
      ]) {
        await page.emulateMedia({ colorScheme: scheme });
        if (!page.url().endsWith(path)) await page.goto(service.origin + path);
        await page.waitForFunction(
          (dark) => document.documentElement.classList.contains("dark") === dark,
          scheme === "dark",
        );
        await page.locator(".note-pane, .trash-page").first().waitFor();
        assert.deepEqual(await accessibilityProblems(page), [], `${path} ${scheme}`);
      }
      assert.equal((await stored(page, a.id)).body, `alpha edited again\n\n@[${b.id}]\n`);
    },
  );

  it("follows a save made in another tab once it is focused", { timeout: 60000 }, async () => {
    const note = await newNote(page, { title: "Two tabs", body: "first\nsecond\n" });
    const other = await context.newPage();
    try {
      await openNote(page, note.id);
      await openNote(other, note.id);
      await typeAtLineEnd(other, 2, " from the other tab");
      await waitForSaved(other);
      await page.bringToFront();
      await page.evaluate(() => window.dispatchEvent(new Event("focus")));
      await page.locator(".note-pane .cm-content", { hasText: "from the other tab" }).waitFor();
      assert.equal(await editorText(page), "first\nsecond from the other tab\n");
    } finally {
      await other.close();
    }
  });

  it(
    "follows a rename in the explorer, and typing in the title keeps the new name",
    { timeout: 60000 },
    async () => {
      await page.goto(`${service.origin}/notes`);
      await page.locator(".explorer-toolbar").getByRole("button", { name: "New note" }).click();
      await page.waitForURL(/\/notes\/[0-9a-f-]{36}$/);
      const id = page.url().split("/").at(-1);
      const title = page.getByRole("textbox", { name: "Title", exact: true });
      await title.fill("Scratch");
      await waitForSaved(page);
      const row = page.getByRole("treeitem").filter({ hasText: "Scratch" });
      await row.getByRole("button", { name: /Actions for/ }).click();
      await page.getByRole("menuitem", { name: "Rename" }).click();
      const box = page.getByRole("textbox", { name: "Note title" });
      await box.fill("Eigenvalues");
      await box.press("Enter");
      await page.waitForFunction(
        () => document.querySelector(".note-pane .note-title")?.value === "Eigenvalues",
      );
      await title.press("End");
      await title.pressSequentially(" basics");
      await waitForSaved(page);
      assert.equal((await stored(page, id)).title, "Eigenvalues basics");
    },
  );

  it(
    "saves exactly the typed text with pairing on, in Source and in Live Preview",
    { timeout: 90000 },
    async () => {
      const sequences = [
        ["2 * 3 = 6", "2 * 3 = 6"],
        ["- item one * note\nitem two", "- item one * note\n- item two"],
        ["```js\nlet x = 1\n```\nafter", "```js\nlet x = 1\n```\nafter"],
      ];
      for (const mode of ["Source", "Live Preview"]) {
        for (const [keys, want] of sequences) {
          const note = await newNote(page, { title: `Typed ${mode} ${want.length}`, body: "" });
          await openNote(page, note.id);
          const toggle = page.locator(".note-mode-toggle:not(.note-pane-toggle)");
          // The toggle names the other mode.
          if (mode === "Source" && (await toggle.textContent()) === "Source") await toggle.click();
          if (mode === "Live Preview" && (await toggle.textContent()) !== "Source")
            await toggle.click();
          await page.locator(".note-pane .cm-content").click();
          for (const part of keys.split(/(\n)/)) {
            if (part === "\n") await page.keyboard.press("Enter");
            else await page.keyboard.type(part);
          }
          await waitForSaved(page);
          assert.equal(
            (await stored(page, note.id)).body,
            want,
            `${mode}: ${JSON.stringify(keys)}`,
          );
        }
      }
    },
  );
});

describe("the switcher and the search", () => {
  it(
    "take typed text at once and open the highlighted match with Enter, in light and dark",
    { timeout: 90000 },
    async () => {
      const wanted = await newNote(page, {
        title: "Zebra crossing",
        body: "Stripes where **people** cross, see zebra notes.\n",
      });
      const aardvark = await newNote(page, { title: "Aardvark", body: "first in the list\n" });
      await page.goto(`${service.origin}/notes`);
      await page.locator(".explorer-toolbar").getByRole("button", { name: "New note" }).waitFor();

      await page.keyboard.press("Control+o");
      await page.keyboard.type("zebra");
      const switcher = page.getByRole("dialog", { name: "Quick switcher" });
      assert.equal(await switcher.getByLabel("Quick switcher").inputValue(), "zebra");
      await switcher.getByRole("option", { name: "Zebra crossing", selected: true }).waitFor();
      for (const scheme of ["light", "dark"]) {
        await page.emulateMedia({ colorScheme: scheme });
        await page.waitForFunction(
          (dark) => document.documentElement.classList.contains("dark") === dark,
          scheme === "dark",
        );
        assert.deepEqual(await accessibilityProblems(page), [], scheme);
      }
      await page.keyboard.press("Enter");
      await page.waitForURL(`${service.origin}/notes/${wanted.id}`);

      await page.keyboard.press("Control+Shift+f");
      await page.keyboard.type("list");
      await page.keyboard.press("Enter");
      await page.waitForURL(`${service.origin}/notes/${aardvark.id}`);
      await page.getByRole("dialog", { name: "Search notes" }).waitFor({ state: "detached" });

      await page.keyboard.press("Control+Shift+f");
      await page.keyboard.type("people");
      const hit = page.getByRole("option", { selected: true });
      await hit.waitFor();
      const snippet = await hit.locator(".search-snippet").textContent();
      assert.doesNotMatch(snippet, /\*\*/);
      assert.equal(await hit.locator("mark").first().textContent(), "people");
      for (const scheme of ["light", "dark"]) {
        await page.emulateMedia({ colorScheme: scheme });
        await page.waitForFunction(
          (dark) => document.documentElement.classList.contains("dark") === dark,
          scheme === "dark",
        );
        assert.deepEqual(await accessibilityProblems(page), [], scheme);
      }
      await page.emulateMedia({ colorScheme: "light" });
      await page.keyboard.press("Escape");
    },
  );
});

describe("on a phone", () => {
  it(
    "keeps the note page within the width, with the explorer as a drawer",
    { timeout: 60000 },
    async () => {
      const phone = await browser.newContext({ viewport: { width: 390, height: 844 } });
      try {
        const p = await phone.newPage();
        await signIn(p, service, newEmail("phone"));
        const note = await newNote(p, {
          title: "A rather long title that has to wrap at word boundaries",
          body: "Some text.\n\n```js\nconst x = 1;\n```\n",
        });
        await openNote(p, note.id);
        const sizes = await p.evaluate(() => ({
          scroll: document.documentElement.scrollWidth,
          width: document.documentElement.clientWidth,
          editor: document.querySelector(".note-pane .cm-editor").getBoundingClientRect().width,
        }));
        assert.ok(sizes.scroll <= sizes.width, `scrolls sideways: ${JSON.stringify(sizes)}`);
        assert.ok(sizes.editor >= 300, `editor ${sizes.editor} px wide`);
        assert.equal(await p.locator(".explorer-column").count(), 0);
        await p.getByRole("button", { name: "Show explorer" }).click();
        await p.getByRole("treeitem").filter({ hasText: "A rather long title" }).waitFor();
        await p.waitForFunction(() => document.activeElement?.closest(".explorer-column") !== null);
        assert.equal(await p.title(), `${note.title} · Quorvantis`);
        assert.deepEqual(await accessibilityProblems(p), []);
        await p.keyboard.press("Escape");
        await p.getByRole("button", { name: "Show explorer" }).waitFor();
        await p.waitForFunction(() => document.activeElement?.classList.contains("explorer-show"));
      } finally {
        await phone.close();
      }
    },
  );
});

describe("the shortcuts help", () => {
  it(
    "says single-key sequences are off, with the switch and the keys that work",
    { timeout: 60000 },
    async () => {
      await page.goto(`${service.origin}/notes`);
      await page.locator(".explorer-toolbar").waitFor();
      await page.keyboard.press("Control+;");
      await page.keyboard.press("/");
      const help = page.locator("dialog.shortcuts-help");
      await help.getByText(/Single-key shortcuts are off/).waitFor();
      await help
        .getByText("Ctrl+; then / opens this list from anywhere.", { exact: false })
        .waitFor();
      const goNotes = help.locator("li", { hasText: "Go to Notes" });
      assert.match(await goNotes.textContent(), /G then N\s*off/);
      for (const scheme of ["dark", "light"]) {
        await page.emulateMedia({ colorScheme: scheme });
        await page.waitForFunction(
          (dark) => document.documentElement.classList.contains("dark") === dark,
          scheme === "dark",
        );
        assert.deepEqual(await accessibilityProblems(page), [], scheme);
      }
      await help.getByRole("switch", { name: "Single-key shortcuts" }).click();
      await help.getByText(/Single-key shortcuts are off/).waitFor({ state: "detached" });
      assert.doesNotMatch(await goNotes.textContent(), /off/);
      await page.keyboard.press("Escape");
      await page.keyboard.press("g");
      await page.keyboard.press("n");
      await page.waitForURL(`${service.origin}/notes`);
    },
  );
});
