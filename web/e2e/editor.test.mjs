import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser, newEmail, pageApi, signIn, startService } from "./harness.mjs";

// The note editor's Live Preview and the dialect on real notes, against the real service.
// Needs the notes pane built on noteEditorExtensions with Live Preview on by default.

let service;
let browser;
let context;
let page;

before(async () => {
  service = await startService();
  browser = await launchBrowser();
  context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: service.origin });
  page = await context.newPage();
  await signIn(page, service, newEmail("editor"));
});
after(async () => {
  await context?.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

function api(method, path, body) {
  return pageApi(page, method, path, body);
}

async function newNote(body, title) {
  const r = await api("POST", "/api/notes", { folderId: null, body, ...(title ? { title } : {}) });
  assert.equal(r.status, 200, JSON.stringify(r.body));
  return r.body;
}

async function openNote(id) {
  await page.goto(`${service.origin}/notes/${id}`);
  await page.locator(".note-pane .cm-content").waitFor();
}

const line = (n) => page.locator(".note-pane .cm-line").nth(n - 1);

async function waitForSaved() {
  await page.locator('.note-save-status[data-status="saved"]').waitFor({ timeout: 15000 });
}

describe("Live Preview", () => {
  it(
    "hides marks away from the selection and shows them on its line",
    { timeout: 60000 },
    async () => {
      const note = await newNote("Some **bold** and [a link](https://example.com)\n\nsecond line");
      await openNote(note.id);
      await line(3).click();
      assert.equal(await line(1).textContent(), "Some bold and a link");
      // The cursor in the bold word shows its marks only; the link keeps its marks hidden.
      await line(1).getByText("bold").click();
      assert.equal(await line(1).textContent(), "Some **bold** and a link");
    },
  );

  it("typesets math once the cursor leaves it", { timeout: 60000 }, async () => {
    const note = await newNote("x $a^2$ y\n\nend");
    await openNote(note.id);
    await line(3).click();
    await page.locator(".note-pane .cm-math .katex").waitFor();
    await page.locator(".note-pane .cm-math").click();
    await page.locator(".note-pane .cm-math").waitFor({ state: "detached" });
    assert.match(await line(1).textContent(), /\$a\^2\$/);
  });

  it(
    'shows a mention of a note that does not exist as "Unknown note"',
    { timeout: 60000 },
    async () => {
      const note = await newNote("see @[44444444-4444-4444-8444-444444444444]\n\nend");
      await openNote(note.id);
      await line(3).click();
      const chip = page.locator(".note-pane .cm-mention");
      await chip.waitFor();
      assert.equal(await chip.textContent(), "Unknown note");
      assert.equal(await chip.getAttribute("title"), "This note no longer exists (44444444)");
    },
  );

  it("copies a block link twice with one id added to the body", { timeout: 60000 }, async () => {
    const note = await newNote("first paragraph\nstill first\n\nsecond");
    await openNote(note.id);
    await line(1).click();
    const mod = process.platform === "darwin" ? "Meta" : "Control";
    await page.keyboard.press(`${mod}+Alt+K`);
    await page.getByText("Copied link to block.").waitFor();
    const first = await page.evaluate(() => navigator.clipboard.readText());
    await page.keyboard.press(`${mod}+Alt+K`);
    const second = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(first, new RegExp(`^@\\[${note.id}#\\^[a-z0-9]{6}\\]$`));
    assert.equal(second, first);
    await waitForSaved();
    const body = (await api("GET", `/api/notes/${note.id}`)).body.body;
    const id = /\^([a-z0-9]{6})\]$/.exec(first)[1];
    assert.equal(body.split("^" + id).length - 1, 1);
    assert.match(body, new RegExp(`still first \\^${id}\\n`));
  });

  it(
    'shows an uploaded image and "Image unavailable" for a deleted one',
    { timeout: 60000 },
    async () => {
      const png = Buffer.from(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
        "base64",
      );
      const made = await api("POST", "/api/files/uploads", {
        name: "dot.png",
        size: png.length,
        contentType: "image/png",
      });
      assert.ok(made.status >= 200 && made.status < 300, JSON.stringify(made.body));
      const put = await page.evaluate(
        async ([url, headers, bytes]) => {
          const r = await fetch(url, {
            method: "PUT",
            headers: Object.fromEntries(headers.map((h) => [h.name, h.value])),
            body: new Uint8Array(bytes),
          });
          return r.status;
        },
        [made.body.upload.url, made.body.upload.headers, [...png]],
      );
      assert.ok(put >= 200 && put < 300, `upload answered ${put}`);
      await api("POST", `/api/files/${made.body.file.id}/complete`);
      const gone = "66666666-6666-4666-8666-666666666666";
      const note = await newNote(
        `![dot|40](quorvantis:file/${made.body.file.id})\n\n![gone](quorvantis:file/${gone})\n\nend`,
      );
      await openNote(note.id);
      await line(5).click();
      const img = page.locator(".note-pane img.cm-image");
      await img.waitFor();
      await page.waitForFunction(
        () => document.querySelector(".note-pane img.cm-image")?.naturalWidth > 0,
      );
      assert.equal(await img.getAttribute("width"), "40");
      await page
        .locator(".note-pane .image-unavailable", { hasText: "Image unavailable: gone" })
        .waitFor();
    },
  );

  it(
    "opens no dialog for a note with a script and an onerror handler",
    { timeout: 60000 },
    async () => {
      const dialogs = [];
      const onDialog = (d) => {
        dialogs.push(d.message());
        void d.dismiss();
      };
      page.on("dialog", onDialog);
      try {
        const note = await newNote(
          '<script>alert("script")</script>\n\n<img src="x" onerror="alert(\'onerror\')">\n\n| a |\n|---|\n| <img src=x onerror=alert(1)> |\n\n[x](javascript:alert(1))\n\nend',
        );
        await openNote(note.id);
        await page.locator(".note-pane .cm-line", { hasText: "end" }).click();
        await page.locator(".note-pane .cm-table").waitFor();
        await page
          // Away from the cursor Live Preview shows the link's text only.
          .locator(".note-pane .cm-link-text", { hasText: /^x$/ })
          .click({ modifiers: [process.platform === "darwin" ? "Meta" : "Control"] });
        await page.waitForTimeout(1000);
        assert.deepEqual(dialogs, []);
      } finally {
        page.off("dialog", onDialog);
      }
    },
  );

  it(
    "switches to Source and back keeping undo history and the cursor",
    { timeout: 60000 },
    async () => {
      const note = await newNote("abc **def**\n\nend");
      await openNote(note.id);
      await line(3).click();
      await page.keyboard.press("End");
      await page.keyboard.type("X");
      const toggle = page.getByRole("button", { name: /Source|Live Preview/ });
      await toggle.click();
      await toggle.click();
      await page.locator(".note-pane .cm-content").focus();
      const mod = process.platform === "darwin" ? "Meta" : "Control";
      await page.keyboard.press(`${mod}+Z`);
      assert.equal(await line(3).textContent(), "end");
    },
  );
});

describe("screenshots", () => {
  it("Live Preview in light and dark", { timeout: 60000 }, async () => {
    const out =
      process.env.QV_SCREENSHOTS ??
      join(
        process.env.QV_BUILD ?? new URL("../../build", import.meta.url).pathname,
        "web-screenshots",
      );
    mkdirSync(out, { recursive: true });
    const note = await newNote(
      "# Waves\n\nSome **bold**, ==marked== and $E=mc^2$ text. ^intro\n\n- [ ] open\n- [x] done\n\n> [!tip] A tip\n> Body\n\n$$\n\\frac{1}{3}\n$$\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nend",
    );
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      await openNote(note.id);
      await page.locator(".note-pane .cm-line", { hasText: "end" }).click();
      await page.locator(".note-pane .cm-math-block .katex").waitFor();
      await page.screenshot({ path: join(out, `editor-live-preview-${scheme}.png`) });
    }
  });
});
