import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, newEmail, pageApi, signIn, startService } from "./harness.mjs";

// The note sidebar against the real service: chips, backlinks, linking a mention, and the
// pane's own state across a reload.

let service;
let browser;
let context;
let page;

before(async () => {
  service = await startService();
  browser = await launchBrowser();
  context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  page = await context.newPage();
  await signIn(page, service, newEmail("sidepane"));
});
after(async () => {
  await context?.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

/** A call of the service API from the page, with its session. */
async function api(method, path, body) {
  const r = await pageApi(page, method, path, body);
  assert.ok(r.status < 300, `${method} ${path}: ${r.status} ${JSON.stringify(r.body)}`);
  return r.body;
}

const newNote = (fields) => api("POST", "/api/notes", { folderId: null, ...fields });

/** Polls the stored note until `check` holds for it. */
async function stored(id, check, what) {
  const deadline = Date.now() + 15000;
  let note;
  for (;;) {
    note = await api("GET", `/api/notes/${id}`);
    if (check(note)) return note;
    if (Date.now() > deadline) assert.fail(`${what}: the service has ${JSON.stringify(note)}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

async function openNote(id) {
  await page.goto(`${service.origin}/notes/${id}`);
  await page.locator(".note-pane .cm-content").waitFor();
}

const pane = () => page.getByRole("complementary", { name: "Note sidebar" });

/** Opens the side pane (if closed) on a tab. */
async function showTab(name) {
  if ((await pane().count()) === 0) {
    await page.locator(".note-pane .cm-content").focus();
    await page.keyboard.press("Control+Alt+b");
  }
  await pane().getByRole("tab", { name }).click();
  await pane().getByRole("tab", { name, selected: true }).waitFor();
}

describe("tags and aliases in the Note tab", () => {
  it(
    "creates a coloured tag by typing, removes it, and adds aliases with a comma",
    {
      timeout: 90000,
    },
    async () => {
      const note = await newNote({ title: "Cell biology", body: "Cells.\n" });
      await openNote(note.id);
      await showTab("Note");

      const tagField = pane().getByRole("combobox", { name: "Add a tag" });
      await tagField.fill("#Physics");
      const create = pane().getByRole("option", { name: /#physics/ });
      await create.getByText("new").waitFor();
      await create.click();
      await pane().getByLabel("Tag color").fill("#fde047");
      await pane().getByRole("button", { name: "Create tag" }).click();

      const chip = pane().getByRole("list", { name: "Tags" }).getByRole("listitem");
      await chip.getByText("#physics").waitFor();
      const colours = await chip.evaluate((el) => {
        const s = getComputedStyle(el);
        return [s.backgroundColor, s.color];
      });
      assert.deepEqual(colours, ["rgb(253, 224, 71)", "rgb(0, 0, 0)"]);
      let saved = await stored(note.id, (n) => n.tags.length === 1, "the tag saved");
      assert.deepEqual(saved.tags, ["physics"]);
      assert.deepEqual(saved.tagColors, ["#fde047"]);
      // The editor header shows the same chip.
      await page.locator(".note-header-chips").getByText("#physics").waitFor();

      // A second tag the account already has comes from the suggestions.
      await api("POST", "/api/note-tags", { name: "exam" });
      await tagField.fill("ex");
      await pane().getByRole("option", { name: "#exam" }).click();
      await stored(note.id, (n) => n.tags.join() === "physics,exam", "the suggested tag saved");

      // Backspace in the empty field removes the last chip; the remove button the other one.
      await tagField.press("Backspace");
      await stored(note.id, (n) => n.tags.join() === "physics", "Backspace removed exam");
      await chip.getByRole("button", { name: "Remove tag" }).click();
      saved = await stored(note.id, (n) => n.tags.length === 0, "the tag removed");

      // Typing an invalid tag says why and keeps the text.
      await tagField.fill("two words");
      await tagField.press("Enter");
      await pane().getByText("Tags cannot contain spaces.").waitFor();
      assert.equal(await tagField.inputValue(), "two words");
      await tagField.press("Escape");
      assert.equal(await tagField.inputValue(), "");

      const aliasField = pane().getByRole("textbox", { name: "Add an alias" });
      await aliasField.fill("Cells");
      await aliasField.press(",");
      await aliasField.pressSequentially("Life  [basics]");
      await aliasField.press(",");
      assert.equal(await aliasField.inputValue(), "");
      await aliasField.fill("cell BIOLOGY");
      await aliasField.press("Enter");
      await pane().getByText("That is already the note's title.").waitFor();
      saved = await stored(note.id, (n) => n.aliases.length === 2, "the aliases saved");
      assert.deepEqual(saved.aliases, ["Cells", "Life basics"]);

      // Leaving the field drops the invalid text without adding it.
      await pane().getByRole("textbox", { name: "Note title" }).click();
      assert.equal(await aliasField.inputValue(), "");
      await pane().getByRole("list", { name: "Aliases" }).getByText("Life basics").waitFor();
    },
  );

  it(
    "a click on a chip in the editor header opens the Note tab at its field",
    {
      timeout: 60000,
    },
    async () => {
      const note = await newNote({ title: "Chip click", body: "x\n", aliases: ["Other name"] });
      await openNote(note.id);
      if ((await pane().count()) > 0)
        await pane().getByRole("button", { name: "Close side pane" }).click();
      await page.locator(".note-header-chips").getByRole("button", { name: "Other name" }).click();
      await pane().getByRole("tab", { name: "Note", selected: true }).waitFor();
      await page.waitForFunction(
        () => document.activeElement?.getAttribute("aria-label") === "Add an alias",
      );
    },
  );
});

describe("backlinks", () => {
  it(
    "lists a note that mentions this one, with its count and chips",
    { timeout: 60000 },
    async () => {
      const target = await newNote({ title: "Osmosis", body: "Water moves.\n" });
      const source = await newNote({
        title: "Transport",
        body: `Think of @[${target.id}] and then @[${target.id}|diffusion] again.\n`,
      });
      await openNote(target.id);
      await showTab("Backlinks");
      const linked = pane().getByRole("region", { name: "Linked references (1)" });
      const entry = linked.getByRole("listitem").filter({ hasText: "Transport" });
      await entry.waitFor();
      await entry.getByText("×2").waitFor();
      await entry.locator(".mention-chip", { hasText: "Osmosis" }).waitFor();
      await entry.locator(".mention-chip", { hasText: "diffusion" }).waitFor();
      await pane().getByRole("region", { name: "Unlinked references (0)" }).waitFor();

      // The entry's title opens the source note.
      await entry.getByRole("link", { name: "Transport" }).click();
      await page.waitForURL(`**/notes/${source.id}`);
    },
  );

  it("turns an unlinked mention into a mention with Link", { timeout: 60000 }, async () => {
    const target = await newNote({ title: "Photosynthesis", body: "Light.\n" });
    const source = await newNote({
      title: "Plants",
      body: "`photosynthesis` in code, then plants use photosynthesis daily.\n",
    });
    await openNote(target.id);
    await showTab("Backlinks");
    const unlinked = pane().getByRole("region", { name: "Unlinked references (1)" });
    const entry = unlinked.getByRole("listitem").filter({ hasText: "Plants" });
    await entry.getByRole("button", { name: "Link" }).click();

    const linked = pane().getByRole("region", { name: "Linked references (1)" });
    await linked.getByRole("listitem").filter({ hasText: "Plants" }).waitFor({ timeout: 15000 });
    await pane().getByRole("region", { name: "Unlinked references (0)" }).waitFor();
    const after = await api("GET", `/api/notes/${source.id}`);
    assert.equal(
      after.body,
      `\`photosynthesis\` in code, then plants use @[${target.id}|photosynthesis] daily.\n`,
    );
  });
});

describe("outgoing links", () => {
  it(
    "names headings, blocks and aliases, and sends trashed targets to the Trash",
    {
      timeout: 60000,
    },
    async () => {
      const a = await newNote({ title: "Alpha", body: "# Start\n" });
      const b = await newNote({ title: "Beta", body: "x\n" });
      const note = await newNote({
        title: "Links out",
        body: `@[${a.id}#Start] and @[${a.id}|first] and @[${b.id}#^blk1]\n`,
      });
      await api("DELETE", `/api/notes/${b.id}`);
      await openNote(note.id);
      await showTab("Outgoing");
      const list = pane().getByRole("region", { name: "Outgoing links (3)" });
      await list.getByRole("link", { name: "Alpha › Start" }).waitFor();
      await list.getByRole("link", { name: "Alpha as “first”" }).waitFor();
      const trashed = list.getByRole("link", { name: "Beta › ^blk1" });
      assert.equal(await trashed.getAttribute("href"), "/notes/trash");
      await trashed.click();
      await page.waitForURL("**/notes/trash");
    },
  );
});

describe("the pane's own state", () => {
  it("keeps its tab and width across a reload", { timeout: 60000 }, async () => {
    const note = await newNote({ title: "Remembered", body: "# One\n\n## Two\n" });
    await openNote(note.id);
    await showTab("Outline");
    await pane().getByRole("button", { name: "Two" }).click();
    await pane().locator('.outline-item[aria-current="location"]', { hasText: "Two" }).waitFor();

    const edge = pane().getByRole("separator", { name: "Side pane width" });
    const start = Number(await edge.getAttribute("aria-valuenow"));
    await edge.focus();
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    assert.equal(Number(await edge.getAttribute("aria-valuenow")), start + 32);
    await page.keyboard.press("Home");
    assert.equal(Number(await edge.getAttribute("aria-valuenow")), 260);

    // Dragging the edge 100 px to the left widens the pane by as much.
    const box = await edge.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + 200);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 - 60, box.y + 200, { steps: 3 });
    await page.mouse.move(box.x + box.width / 2 - 100, box.y + 200, { steps: 3 });
    await page.mouse.up();
    assert.equal(Number(await edge.getAttribute("aria-valuenow")), 360);
    await pane().getByRole("tab", { name: "Backlinks" }).click();

    await page.reload();
    await page.locator(".note-pane .cm-content").waitFor();
    await pane().getByRole("tab", { name: "Backlinks", selected: true }).waitFor();
    assert.equal(Number(await edge.getAttribute("aria-valuenow")), 360);
    const width = await pane().evaluate((el) => el.getBoundingClientRect().width);
    assert.equal(Math.round(width), 360);

    // The pane command toggles it; "Show outline" opens it on the outline, then closes it.
    await page.locator(".note-pane .cm-content").focus();
    await page.keyboard.press("Control+Alt+b");
    await pane().waitFor({ state: "detached" });
    await page.keyboard.press("Control+Alt+o");
    await pane().getByRole("tab", { name: "Outline", selected: true }).waitFor();
    await page.keyboard.press("Control+Alt+o");
    await pane().waitFor({ state: "detached" });

    // The mode command switches the note the workspace shows.
    await page.keyboard.press("Control+e");
    await page.getByRole("button", { name: "Live Preview" }).waitFor();
    await page.keyboard.press("Control+e");
    await page.getByRole("button", { name: "Source" }).waitFor();
  });
});
