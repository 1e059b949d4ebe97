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
import { startModelServer } from "../../service/tests/api/model_server.mjs";

// Chats against a real service and a scripted model server: a reply streams in and is
// stored, Try again and switching between responses, a reload mid-reply finished by polling,
// a draft kept over a reload, a held reply stopped with its text kept, and a confirmed delete
// card moving the note to the trash. No model runs here: every reply is a script.

let model;
let service;
let browser;
let script = () => ({ steps: ["ok"] });
before(async () => {
  model = await startModelServer((body, n) => script(body, n));
  service = await startService({ args: ["--assistant-url", model.url] });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
  await model?.close();
});

async function assertAccessible(page, what) {
  const problems = await accessibilityProblems(page);
  assert.deepEqual(problems, [], `${what}: ${problems.join("\n")}`);
}

describe("chats", () => {
  it("pages Recents beyond the first 50", async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await signIn(page, service, newEmail("chats-recents"));
    await page.goto(service.origin + "/chats");
    // 51 chats, each made by sending its first message; the stream is read to its end.
    await page.evaluate(async () => {
      for (let i = 0; i < 51; i++) {
        const r = await fetch("/api/chats/stream", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({ content: `Chat number ${i}` }),
        });
        await r.text();
      }
    });
    await page.reload();
    const panel = page.getByRole("navigation", { name: "Chats" });
    await panel
      .getByRole("link", { name: /^Chat number/ })
      .first()
      .waitFor();
    assert.equal(await panel.getByRole("link", { name: /^Chat number/ }).count(), 50);
    await panel.getByRole("button", { name: "More chats" }).click();
    await panel
      .getByRole("link", { name: /^Chat number/ })
      .nth(50)
      .waitFor();
    assert.equal(await panel.getByRole("button", { name: "More chats" }).count(), 0);

    // A folder in Saved: created as "New folder" in rename, a chat filed in it, renamed,
    // then deleted, which sends its chat back to Recents.
    await panel.getByRole("button", { name: "New folder", exact: true }).click();
    const name = panel.getByLabel("Folder name");
    assert.equal(await name.inputValue(), "New folder");
    await name.fill("Biology");
    await name.press("Enter");
    const saved = panel.getByRole("region", { name: "Saved" });
    await saved.getByText("Biology").waitFor();
    await panel.getByLabel("Move Chat number 7 to").first().selectOption({ label: "Biology" });
    await saved.getByRole("link", { name: "Chat number 7" }).waitFor();
    await saved.getByRole("button", { name: "Rename Biology" }).click();
    await panel.getByLabel("Folder name").fill("Bio");
    await panel.getByLabel("Folder name").press("Enter");
    await saved.locator(".chats-folder-name", { hasText: /^Bio$/ }).waitFor();
    for (const colorScheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme });
      await assertAccessible(page, `chats panel with a folder (${colorScheme})`);
    }
    await saved.getByRole("button", { name: "Delete folder Bio" }).click();
    await page
      .getByText("Its subfolders are deleted too. Chats inside go back to Recents.")
      .waitFor();
    await page.getByRole("alertdialog").getByRole("button", { name: "Delete folder" }).click();
    await saved.locator(".chats-folder-name", { hasText: /^Bio$/ }).waitFor({ state: "hidden" });
    assert.equal(await saved.getByRole("link", { name: "Chat number 7" }).count(), 0);
    await context.close();
  });

  it("streams a reply, stops a held one, and deletes a note only once confirmed", async () => {
    for (const colorScheme of ["light", "dark"]) {
      const context = await browser.newContext({
        viewport: { width: 1280, height: 900 },
        colorScheme,
      });
      const page = await context.newPage();
      await signIn(page, service, newEmail("chats"));
      await page.goto(service.origin + "/chats");
      await page.getByText("How can I help you?").waitFor();
      await assertAccessible(page, `new chat (${colorScheme})`);

      script = () => ({ steps: ["Hello ", "from the ", "script."] });
      const box = page.getByLabel("Message", { exact: true });
      await box.fill("Say hello");
      await box.press("Enter");
      await page.getByText("Hello from the script.").waitFor();
      await page.waitForURL(/\/chats\/[0-9a-f-]{36}$/);
      await page.getByRole("link", { name: "Say hello" }).waitFor();

      if (colorScheme === "light") {
        // Try again makes a second response; 1 / 2 goes back to the first.
        script = () => ({ steps: ["Second try."] });
        await page.getByRole("button", { name: "Try again" }).click();
        await page.getByText("Second try.").waitFor();
        await page.getByText("2 / 2").waitFor();
        await page.getByRole("button", { name: "Previous response" }).click();
        await page.getByText("1 / 2").waitFor();
        await page.getByText("Hello from the script.").waitFor();

        // Editing the question sends a new version with its own reply; 1 / 2 goes back.
        script = () => ({ steps: ["Edited reply."] });
        await page.getByRole("button", { name: "Edit message" }).click();
        await page.getByText("Editing a message: sent as a new version").waitFor();
        // Escape in the box cancels the edit; Shift+Enter breaks the line instead of sending.
        await box.press("Escape");
        await page
          .getByText("Editing a message: sent as a new version")
          .waitFor({ state: "hidden" });
        await page.getByRole("button", { name: "Edit message" }).click();
        await box.press("Shift+Enter");
        assert.equal(await box.inputValue(), "Say hello\n");
        await box.fill("Say hello again");
        await box.press("Enter");
        await page.getByText("Edited reply.").waitFor();
        await page.getByText("2 / 2").waitFor();
        await page.getByRole("button", { name: "Previous version" }).click();
        await page.getByText("1 / 2").waitFor();
        await page.getByText("Second try.").waitFor();

        // A reload mid-reply: polling finishes it.
        let let_go;
        const gate = new Promise((r) => (let_go = r));
        script = () => ({ steps: ["Slow start\n", { hold: gate }, "and a slow end."] });
        await box.fill("Go slowly");
        await box.press("Enter");
        await page.getByText("Slow start").waitFor();
        await page.reload();
        await page.getByText("Slow start").waitFor();
        let_go();
        await page.getByText("Slow start and a slow end.").waitFor();

        // A draft is kept over a reload.
        await box.fill("Half-written thought");
        await page.reload();
        await page.getByLabel("Message", { exact: true }).waitFor();
        assert.equal(await box.inputValue(), "Half-written thought");
        await box.fill("");
      }

      // Suggested replies, then a reply streamed with a heading and a list, rendered as
      // markdown once complete; picking a suggestion only fills the message box.
      script = (body) =>
        body.messages.at(-1).role === "tool"
          ? { steps: ["## Next ", "steps\n\n- First ", "item\n- Second item\n", "\nDone."] }
          : {
              steps: [
                { tool: "offer_options", args: { options: ["Yes please", " ", "No thanks"] } },
              ],
            };
      await box.fill("What next?");
      await box.press("Enter");
      const thread = page.getByRole("list", { name: "Messages" });
      await thread.locator(".chats-markdown h2", { hasText: "Next steps" }).waitFor();
      await thread.locator(".chats-markdown ul > li", { hasText: "Second item" }).waitFor();
      await assertAccessible(page, `thread with markdown and suggestions (${colorScheme})`);
      const group = page.getByRole("group", { name: "Suggested replies" });
      assert.deepEqual(await group.getByRole("button").allTextContents(), [
        "Yes please",
        "No thanks",
      ]);
      await group.getByRole("button", { name: "No thanks" }).click();
      assert.equal(await box.inputValue(), "No thanks");
      await box.fill("");

      // An @ reference picked from the search goes out as a link to the item's page.
      const listNote = await pageApi(page, "POST", "/api/notes", { title: "Reading list" });
      await box.fill("Summarise @Readi");
      const option = page.getByRole("option", { name: /Reading list/ });
      await option.waitFor();
      await assertAccessible(page, `reference suggestions (${colorScheme})`);
      await box.press("Enter");
      assert.equal(
        await box.inputValue(),
        `Summarise [@Reading list](quorvantis:note/${listNote.body.id}) `,
      );
      script = () => ({ steps: ["Summarised."] });
      await box.press("Enter");
      await page.getByText("Summarised.").waitFor();
      assert.equal(
        await thread.getByRole("link", { name: "@Reading list" }).getAttribute("href"),
        `/notes/${listNote.body.id}`,
      );

      // A held reply: Stop keeps what was written.
      let release;
      const hold = new Promise((r) => (release = r));
      script = () => ({ steps: ["Partial answer\n", { hold }, " never"] });
      await box.fill("Tell me more");
      await box.press("Enter");
      await page.getByText("Partial answer").waitFor();
      await page.getByRole("button", { name: "Stop" }).click();
      await page.getByText("Stopped").waitFor();
      release();
      await page.getByRole("button", { name: "Send" }).waitFor();

      // A delete request: nothing goes until Delete is pressed.
      const note = await pageApi(page, "POST", "/api/notes", { title: "Old plan" });
      script = (body) =>
        body.messages.at(-1).role === "tool"
          ? { steps: ["It awaits your answer."] }
          : { steps: [{ tool: "delete_note", args: { noteId: note.body.id } }] };
      await box.fill("Delete my old plan");
      await box.press("Enter");
      await page.getByText("Delete the note “Old plan”?").waitFor();
      await page.getByText("It awaits your answer.").waitFor();
      await assertAccessible(page, `thread with a delete card (${colorScheme})`);
      if (colorScheme === "light") await page.screenshot({ path: "/tmp/qv-chats-light.png" });
      else await page.screenshot({ path: "/tmp/qv-chats-dark.png" });
      assert.equal((await pageApi(page, "GET", `/api/notes/${note.body.id}`)).body.deletedAt, null);
      await page.getByRole("button", { name: "Delete", exact: true }).click();
      await page.getByText("Deleted the note “Old plan”.").waitFor();
      assert.ok((await pageApi(page, "GET", `/api/notes/${note.body.id}`)).body.deletedAt);
      if (colorScheme === "light") {
        // Fork at the first reply, then trash the fork and restore it from the Trash page.
        const original = page.url();
        await page.getByRole("button", { name: "Fork into a new chat" }).first().click();
        await page.waitForURL(
          (url) => url.href !== original && /\/chats\/[0-9a-f-]{36}$/.test(url.href),
        );
        await page.getByText("Second try.").waitFor();
        assert.equal(await page.getByText("Delete my old plan").count(), 0);
        await page.getByRole("button", { name: "Delete chat" }).click();
        await page
          .getByRole("region", { name: "Undo" })
          .getByText('Moved "Say hello" to the trash.')
          .waitFor();
        await page.waitForURL(/\/chats$/);
        await page.getByRole("link", { name: "Trash" }).click();
        await page.getByRole("heading", { name: "Trash" }).waitFor();
        await page.getByText("Say hello", { exact: true }).waitFor();
        await assertAccessible(page, "chats trash");
        await page.getByRole("button", { name: "Restore" }).click();
        await page.getByText("The trash is empty.").waitFor();
      }
      await context.close();
    }
  });
});
