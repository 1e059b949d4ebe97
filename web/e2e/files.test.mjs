import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  accessibilityProblems,
  launchBrowser,
  newEmail,
  pageApi,
  signIn,
  startService,
} from "./harness.mjs";

// The file explorer and the files trash against a real service. Files are made through the
// API (upload address, PUT, complete) so these tests do not depend on the upload queue.

let service;
let browser;
let context;
let page;

before(async () => {
  service = await startService();
  browser = await launchBrowser();
});
after(async () => {
  await context?.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});
// Every test starts with an account of its own, so listings hold only what it made.
beforeEach(async () => {
  await context?.close().catch(() => {});
  context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  page = await context.newPage();
  await signIn(page, service, newEmail("files"));
});

function api(method, path, body) {
  return pageApi(page, method, path, body);
}

async function folder(name, parentId) {
  const r = await api("POST", "/api/files/folders", { name, ...(parentId ? { parentId } : {}) });
  assert.equal(r.status, 201, JSON.stringify(r.body));
  return r.body;
}

async function file(name, folderId, text = "hello") {
  const bytes = [...Buffer.from(text)];
  const made = await api("POST", "/api/files/uploads", {
    name,
    size: bytes.length,
    contentType: "text/plain",
    ...(folderId ? { folderId } : {}),
  });
  assert.equal(made.status, 201, JSON.stringify(made.body));
  const put = await page.evaluate(
    async ([url, headers, bytes]) =>
      (
        await fetch(url, {
          method: "PUT",
          headers: Object.fromEntries(headers.map((h) => [h.name, h.value])),
          body: new Uint8Array(bytes),
        })
      ).status,
    [made.body.upload.url, made.body.upload.headers, bytes],
  );
  assert.ok(put >= 200 && put < 300, `upload answered ${put}`);
  const done = await api("POST", `/api/files/${made.body.file.id}/complete`);
  assert.equal(done.status, 200, JSON.stringify(done.body));
  return done.body;
}

async function listed(folderId) {
  const r = await api("GET", `/api/files${folderId ? `?folderId=${folderId}` : ""}`);
  return r.body.items.map((e) => e.name);
}

async function openExplorer(folderId) {
  await page.goto(`${service.origin}/files${folderId ? `/${folderId}` : ""}`);
  await page.getByRole("grid", { name: "Files" }).waitFor();
}

const row = (name) => page.getByRole("row", { name: new RegExp(`^Select ${name}\\b`) });
const rowNames = () =>
  page.locator(".files-grid [role=row][data-key] .files-name").allTextContents();
const undoRegion = () => page.getByRole("region", { name: "Undo" });

/** Drops files from "the system" on an element: a drop event carrying a file list. */
async function dropFiles(p, selector, files) {
  await p.evaluate(
    ([selector, files]) => {
      const target = document.querySelector(selector);
      const data = new DataTransfer();
      for (const [name, text] of files)
        data.items.add(new File([text], name, { type: "text/plain" }));
      for (const type of ["dragenter", "dragover", "drop"])
        target.dispatchEvent(
          new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }),
        );
    },
    [selector, files],
  );
}

describe("the explorer", () => {
  it("moves a file through the move dialog", { timeout: 60000 }, async () => {
    const target = await folder("Readings");
    await file("paper.txt");
    await openExplorer();
    await page.getByRole("button", { name: "Options for paper.txt" }).click();
    await page.getByRole("menuitem", { name: "Move to…" }).click();
    const dialog = page.getByRole("dialog", { name: "Move 1 file" });
    await dialog.getByRole("option", { name: "Readings" }).click();
    await dialog.getByRole("button", { name: "Move here" }).click();
    await dialog.waitFor({ state: "detached" });
    await row("paper.txt").waitFor({ state: "detached" });
    assert.deepEqual(await listed(target.id), ["paper.txt"]);
  });

  it(
    "disables a folder's own subfolder in the move dialog and refuses a double click there",
    { timeout: 60000 },
    async () => {
      const course = await folder("course");
      await folder("week 2", course.id);
      await folder("week 10", course.id);
      await folder("Archive");
      await openExplorer();
      await row("course").click();
      await page
        .getByRole("toolbar", { name: "Selected files" })
        .getByRole("button", { name: "Move", exact: true })
        .click();
      const dialog = page.getByRole("dialog", { name: "Move 1 folder" });
      const options = dialog.getByRole("option");
      assert.deepEqual(await options.allTextContents(), [
        "My files",
        "Archive",
        "course",
        "week 2",
        "week 10",
      ]);
      const disabled = await options.evaluateAll((els) =>
        els.filter((e) => e.getAttribute("aria-disabled") === "true").map((e) => e.textContent),
      );
      assert.deepEqual(disabled, ["My files", "course", "week 2", "week 10"]);
      await dialog.getByRole("option", { name: "week 2" }).dblclick({ force: true });
      assert.equal(await dialog.getByRole("button", { name: "Move here" }).isDisabled(), true);
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await dialog.waitFor({ state: "detached" });
      assert.deepEqual(await listed(), ["Archive", "course"]);
    },
  );

  it(
    "moves dragged rows onto a folder and back up through the breadcrumb",
    { timeout: 60000 },
    async () => {
      const inbox = await folder("Inbox");
      await file("a.txt");
      await file("b.txt");
      await openExplorer();
      await row("a.txt").click();
      await row("b.txt").click({ modifiers: ["Shift"] });
      await row("b.txt").dragTo(row("Inbox"));
      await row("a.txt").waitFor({ state: "detached" });
      assert.deepEqual(await listed(inbox.id), ["a.txt", "b.txt"]);
      await openExplorer(inbox.id);
      await row("a.txt").dragTo(
        page.getByRole("navigation", { name: "Folders" }).getByRole("link", { name: "My files" }),
      );
      await row("a.txt").waitFor({ state: "detached" });
      assert.deepEqual(await listed(), ["Inbox", "a.txt"]);
    },
  );

  it(
    "renames with F2 and makes a new folder that starts renaming",
    { timeout: 60000 },
    async () => {
      await file("draft.txt");
      await openExplorer();
      await row("draft.txt").click();
      await page.keyboard.press("F2");
      const field = page.getByRole("textbox", { name: "File name" });
      assert.equal(await field.evaluate((el) => el === document.activeElement), true);
      await field.fill("  final.txt ");
      await page.keyboard.press("Enter");
      await row("final.txt").waitFor();
      assert.deepEqual(await listed(), ["final.txt"]);

      // The renamed row stays selected; clearing the selection brings the toolbar back.
      await page.keyboard.press("Escape");
      // The listing refreshed by the new folder lands while its name is being typed, and must
      // not put "New folder" back into the field.
      let refreshed;
      const landed = new Promise((resolve) => (refreshed = resolve));
      await page.route("**/api/files/expanded**", async (route) => {
        const answer = await route.fetch();
        await new Promise((r) => setTimeout(r, 700));
        await route.fulfill({ response: answer });
        refreshed();
      });
      await page.getByRole("button", { name: "New folder" }).click();
      const name = page.getByRole("textbox", { name: "Folder name" });
      await name.waitFor();
      assert.equal(
        await name.evaluate((el) => [el.value, el.selectionStart, el.selectionEnd].join()),
        "New folder,0,10",
      );
      await page.keyboard.type("Lectures");
      await landed;
      await page.waitForTimeout(100);
      await page.unroute("**/api/files/expanded**");
      assert.equal(await name.inputValue(), "Lectures");
      await page.keyboard.press("Enter");
      await row("Lectures").waitFor();
      assert.deepEqual(await listed(), ["Lectures", "final.txt"]);

      // Escape leaves the name as it was.
      await row("Lectures").click();
      await page.keyboard.press("F2");
      await page.keyboard.type("Nope");
      await page.keyboard.press("Escape");
      await row("Lectures").waitFor();
      assert.deepEqual(await listed(), ["Lectures", "final.txt"]);
    },
  );

  it(
    "moves the selection to the trash with an undo toast, and undo brings it back",
    { timeout: 60000 },
    async () => {
      await folder("Old");
      await file("x.txt");
      await file("y.txt");
      await openExplorer();
      await row("x.txt").click();
      await page.keyboard.press("Delete");
      await undoRegion().getByText('Moved "x.txt" to the trash.').waitFor();
      await row("x.txt").waitFor({ state: "detached" });
      // The focus goes on to the row that took the trashed one's place.
      await page.waitForFunction(
        () => document.activeElement?.querySelector(".files-name")?.textContent === "y.txt",
      );

      await row("Old").click();
      await row("y.txt").click({ modifiers: ["Shift"] });
      // A context menu on a ticked row acts on all the ticked rows.
      await row("y.txt").click({ button: "right" });
      await page.getByRole("menuitem", { name: "Move 2 items to trash" }).click();
      await page.getByRole("alertdialog").getByRole("button", { name: "Move to trash" }).click();
      await undoRegion().getByText("Moved 2 items to the trash.").waitFor();
      assert.equal(await undoRegion().getByText('Moved "x.txt" to the trash.').count(), 0);
      await undoRegion().getByRole("button", { name: "Undo" }).click();
      await row("y.txt").waitFor();
      assert.deepEqual(await rowNames(), ["Old", "y.txt"]);
    },
  );

  it(
    "uploads files dropped from the system into the list or onto a folder",
    { timeout: 60000 },
    async () => {
      const target = await folder("Slides");
      await openExplorer();
      await dropFiles(page, ".files-list", [["dropped.txt", "one"]]);
      await row("dropped.txt").waitFor();
      const key = `folder:${target.id}`;
      await dropFiles(page, `[data-key="${key}"]`, [["inside.txt", "two"]]);
      await page.waitForFunction(async (id) => {
        const r = await fetch(`/api/files?folderId=${id}`);
        return (await r.json()).items.some((e) => e.name === "inside.txt");
      }, target.id);
      assert.deepEqual(await listed(), ["Slides", "dropped.txt"]);
    },
  );

  it(
    "opens a deep folder with one listing request and goes back up without any",
    { timeout: 60000 },
    async () => {
      const a = await folder("a");
      const b = await folder("b", a.id);
      const c = await folder("c", b.id);
      await file("deep.txt", c.id);
      const listings = [];
      page.on("request", (r) => {
        const path = new URL(r.url()).pathname;
        if (path === "/api/files" || path === "/api/files/expanded") listings.push(path);
      });
      await openExplorer(c.id);
      await row("deep.txt").waitFor();
      assert.deepEqual(listings, ["/api/files/expanded"]);
      const crumbs = page.getByRole("navigation", { name: "Folders" });
      await crumbs.getByRole("link", { name: "b" }).click();
      await row("c").waitFor();
      await crumbs.getByRole("link", { name: "My files" }).click();
      await row("a").waitFor();
      assert.deepEqual(listings, ["/api/files/expanded"]);
    },
  );

  it(
    "a row menu leaves the ticked rows alone, and a bulk trash takes exactly the ticked rows",
    { timeout: 60000 },
    async () => {
      const kept = await folder("Kept folder");
      await file("one.txt");
      await file("two.txt");
      await file("report.final.txt");
      await openExplorer();
      for (const scheme of ["dark", "light"]) {
        await page.emulateMedia({ colorScheme: scheme });
        await page.waitForFunction(
          (dark) => document.documentElement.classList.contains("dark") === dark,
          scheme === "dark",
        );
        assert.deepEqual(await accessibilityProblems(page), [], scheme);
      }
      await row("Kept folder").getByRole("button", { name: "Options for Kept folder" }).click();
      await page.getByRole("menu").waitFor();
      await page.keyboard.press("Escape");
      assert.equal(await row("Kept folder").getAttribute("aria-selected"), "false");
      await row("report.final.txt")
        .getByRole("button", { name: "Options for report.final.txt" })
        .click();
      await page.getByRole("menuitem", { name: "Rename" }).click();
      const box = page.getByRole("textbox", { name: "File name" });
      assert.deepEqual(await box.evaluate((el) => [el.selectionStart, el.selectionEnd]), [
        0,
        "report.final".length,
      ]);
      await box.press("Escape");
      for (const name of ["one.txt", "two.txt"]) await row(name).getByRole("checkbox").check();
      await page
        .getByRole("toolbar", { name: "Selected files" })
        .getByRole("button", { name: "Move to trash" })
        .click();
      const confirm = page.getByRole("alertdialog");
      await confirm.getByText("Move 2 files to the trash?").waitFor();
      await confirm.getByRole("button", { name: "Move to trash" }).click();
      await undoRegion().getByText("Moved 2 items to the trash.").waitFor();
      assert.deepEqual((await listed()).sort(), ["Kept folder", "report.final.txt"]);
      assert.ok(kept.id);
    },
  );

  it("loads 100 rows at a time with More files", { timeout: 90000 }, async () => {
    await page.evaluate(async () => {
      for (let i = 1; i <= 105; i++) {
        await fetch("/api/files/folders", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({ name: `f${String(i).padStart(3, "0")}` }),
        });
      }
    });
    await openExplorer();
    const rows = page.locator(".files-grid [role=row][data-key]");
    await rows.nth(99).waitFor();
    assert.equal(await rows.count(), 100);
    // The button loads the next page when clicked or once it scrolls into view, whichever
    // comes first; clicking can race the automatic load, so bring it into view instead.
    await page.getByRole("button", { name: "More files" }).scrollIntoViewIfNeeded();
    await row("f105").waitFor();
    assert.equal(await rows.count(), 105);
    assert.equal(await page.getByRole("button", { name: "More files" }).count(), 0);
  });

  it("walks the grid with the keyboard", { timeout: 60000 }, async () => {
    const sub = await folder("a folder");
    for (const n of ["b.txt", "c.txt", "d.txt"]) await file(n);
    await openExplorer();
    await row("b.txt").click();
    const selected = async () =>
      (
        await page
          .locator(".files-grid [role=row][aria-selected=true] .files-name")
          .allTextContents()
      ).join(",");
    const focusedName = () =>
      page.evaluate(() => document.activeElement?.querySelector(".files-name")?.textContent);

    await page.keyboard.press("ArrowDown");
    assert.equal(await focusedName(), "c.txt");
    assert.equal(await selected(), "c.txt");
    await page.keyboard.press("Shift+ArrowDown");
    assert.equal(await selected(), "c.txt,d.txt");
    await page.getByText("2 selected").waitFor();
    await page.keyboard.press("Home");
    assert.equal(await focusedName(), "a folder");
    await page.keyboard.press("Shift+End");
    assert.equal(await selected(), "a folder,b.txt,c.txt,d.txt");
    await page.keyboard.press("Escape");
    assert.equal(await selected(), "");
    await page.keyboard.press("Home");
    assert.equal(await selected(), "a folder");
    await page.keyboard.press("Space");
    assert.equal(await selected(), "");
    await page.keyboard.press("Space");
    assert.equal(await selected(), "a folder");
    await page.keyboard.press("Control+a");
    assert.equal(await selected(), "a folder,b.txt,c.txt,d.txt");

    // Right goes into the row's controls, Left and Escape come back out.
    await page.keyboard.press("ArrowRight");
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute("aria-label")),
      "Select a folder",
    );
    await page.keyboard.press("ArrowLeft");
    assert.equal(await focusedName(), "a folder");

    await page.keyboard.press("Shift+F10");
    await page.getByRole("menuitem", { name: "Move 4 items to…" }).waitFor();
    await page.keyboard.press("Escape");
    assert.equal(await focusedName(), "a folder");

    await page.keyboard.press("Escape");
    await page.keyboard.press("Enter");
    await page.waitForURL(`**/files/${sub.id}`);
    await page.getByText("Drop lecture slides, readings and notes here").waitFor();
  });

  it(
    "searches every folder after typing stops, and sorts by a heading",
    { timeout: 60000 },
    async () => {
      const week = await folder("Week 1");
      await file("alpha notes.txt", week.id);
      await file("beta.txt", null, "a much longer text than the other one");
      await file("alpha.txt", null, "x");
      await openExplorer();
      await page.getByRole("searchbox", { name: "Search files" }).fill("alpha");
      await page.getByText("in Week 1").waitFor();
      assert.deepEqual(await rowNames(), ["alpha notes.txt", "alpha.txt"]);
      await page.getByRole("searchbox", { name: "Search files" }).fill("zzz");
      await page.getByText("No files or folders match your search.").waitFor();
      await page.getByRole("searchbox", { name: "Search files" }).fill("");
      await row("beta.txt").waitFor();

      const size = page.getByRole("columnheader", { name: "Size" });
      await size.getByRole("button").click();
      await page.waitForFunction(
        () => document.querySelector(".files-grid .files-name")?.textContent === "Week 1",
      );
      assert.equal(await size.getAttribute("aria-sort"), "ascending");
      await size.getByRole("button").click();
      assert.equal(await size.getAttribute("aria-sort"), "descending");
      assert.equal(await page.getByRole("combobox", { name: "Sort by" }).inputValue(), "size-desc");
    },
  );

  it("opens a file in a new tab and downloads it", { timeout: 60000 }, async () => {
    await file("read me.txt", null, "the contents");
    await openExplorer();
    // With the app's service worker in control, as it is for anyone who came back to the app.
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((r) =>
          navigator.serviceWorker.addEventListener("controllerchange", r, { once: true }),
        );
    });
    const [tab] = await Promise.all([context.waitForEvent("page"), row("read me.txt").dblclick()]);
    await tab.waitForURL((u) => u.href !== "about:blank");
    await tab.waitForLoadState();
    assert.match(await tab.content(), /the contents/);
    assert.equal(await tab.evaluate(() => window.opener), null);
    await tab.close();

    await row("read me.txt").click();
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "Download" }).click(),
    ]);
    assert.equal(download.suggestedFilename(), "read me.txt");
  });
});

describe("the trash page", () => {
  it(
    "restores with links, deletes forever after asking, and empties the trash",
    { timeout: 90000 },
    async () => {
      const week = await folder("Week 1");
      await file("inside.txt", week.id);
      const loose = await file("loose.txt", week.id);
      const top = await file("top.txt");
      const gone = await file("gone.txt");
      await api("POST", "/api/files/delete", { items: [{ kind: "file", id: loose.id }] });
      await api("POST", "/api/files/delete", {
        items: [
          { kind: "folder", id: week.id },
          { kind: "file", id: top.id },
          { kind: "file", id: gone.id },
        ],
      });
      await page.goto(`${service.origin}/files/trash`);
      const folders = page.getByRole("list", { name: "Deleted folders" });
      const files = page.getByRole("list", { name: "Deleted files" });
      await folders.getByText("Week 1").waitFor();
      assert.match(await folders.textContent(), /1 file · /);
      assert.match(await files.textContent(), /loose\.txt.* · from "Week 1"/);

      await files
        .getByRole("listitem")
        .filter({ hasText: "top.txt" })
        .getByRole("button", { name: "Restore" })
        .click();
      const status = page.getByRole("status").filter({ hasText: "Restored" });
      await status.getByText('Restored "top.txt" to Files.').waitFor();
      assert.equal(
        await status.getByRole("link", { name: "Files" }).getAttribute("href"),
        "/files",
      );

      await folders.getByRole("button", { name: "Restore" }).click();
      await status
        .getByText('Restored the folder "Week 1" with what was trashed with it to Files.')
        .waitFor();
      assert.equal(await status.getByRole("link").getAttribute("href"), `/files/${week.id}`);

      await files
        .getByRole("listitem")
        .filter({ hasText: "gone.txt" })
        .getByRole("button", { name: "Delete forever" })
        .click();
      const confirm = page.getByRole("alertdialog");
      await confirm.getByRole("heading", { name: 'Delete the file "gone.txt"?' }).waitFor();
      await confirm.getByRole("button", { name: "Keep file" }).click();
      assert.equal(await files.getByText("gone.txt").count(), 1);

      await page.getByRole("button", { name: "Empty trash" }).click();
      await confirm.getByRole("heading", { name: "Delete 2 files in the trash?" }).waitFor();
      await confirm.getByRole("button", { name: "Empty trash" }).click();
      await page.getByText("The trash is empty.").waitFor();
      const trashed = await api("GET", "/api/files/trash");
      assert.deepEqual(trashed.body.items, []);
      assert.deepEqual(await listed(), ["Week 1", "top.txt"]);
      assert.deepEqual(await listed(week.id), ["inside.txt"]);
    },
  );
});

describe("with uploads unavailable", () => {
  let off;
  before(async () => {
    off = await startService({ args: ["--uploads-disabled"] });
  });
  after(async () => off?.stop());

  it("disables the upload buttons and says so", { timeout: 60000 }, async () => {
    const p = await context.newPage();
    await signIn(p, off, newEmail("files-off"));
    await p.goto(`${off.origin}/files`);
    await p.getByText("Uploads are unavailable right now.").waitFor();
    assert.equal(await p.getByRole("button", { name: "Upload files" }).first().isDisabled(), true);
    assert.equal(await p.getByRole("button", { name: "Upload a folder" }).isDisabled(), true);
    await dropFiles(p, ".files-list", [["refused.txt", "no"]]);
    await p
      .getByRole("alert")
      .getByText("Uploads are unavailable right now. Try again later.")
      .waitFor();
    await p.getByRole("button", { name: "Dismiss" }).click();
    await p.locator(".files-alert").waitFor({ state: "detached" });
    await p.close();
  });
});
