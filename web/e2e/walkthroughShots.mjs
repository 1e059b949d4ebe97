// Screenshots of the notes page, the quick switcher and the files page at desktop (1440x900)
// and phone (390x844) sizes, light and dark, for a person to look at. Writes PNGs into
// $QV_SCREENSHOTS (default: build/web-screenshots).
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser, newEmail, pageApi, signIn, startService } from "./harness.mjs";

const out =
  process.env.QV_SCREENSHOTS ??
  join(process.env.QV_BUILD ?? new URL("../../build", import.meta.url).pathname, "web-screenshots");
mkdirSync(out, { recursive: true });
const service = await startService();
const browser = await launchBrowser();
const sizes = {
  desktop: { width: 1440, height: 900 },
  phone: { width: 390, height: 844 },
};
try {
  for (const scheme of ["light", "dark"]) {
    for (const [size, viewport] of Object.entries(sizes)) {
      const context = await browser.newContext({ colorScheme: scheme, viewport });
      const page = await context.newPage();
      await signIn(page, service, newEmail(`shots-${scheme}-${size}`));
      const other = (
        await pageApi(page, "POST", "/api/notes", {
          folderId: null,
          title: "Eigenvalues and eigenvectors",
          body: "Characteristic polynomial.\n",
        })
      ).body;
      const note = (
        await pageApi(page, "POST", "/api/notes", {
          folderId: null,
          title: "Linear algebra study notes for the midterm",
          body: [
            "# Vector spaces",
            "",
            `A **basis** spans the space; see @[${other.id}].`,
            "",
            "- [ ] Review rank–nullity",
            "- Span and *independence*",
            "",
            "```python",
            "import numpy as np",
            "def rank(m):",
            '    return np.linalg.matrix_rank(m)  # "rank"',
            "```",
            "",
            "> [!note] Remember",
            "> The determinant is the product of the eigenvalues.",
            "",
          ].join("\n"),
        })
      ).body;
      await page.goto(`${service.origin}/notes/${note.id}`);
      await page.locator(".note-pane .cm-content").waitFor();
      await page.waitForTimeout(500);
      await page.screenshot({ path: join(out, `notes-${size}-${scheme}.png`) });
      await page.getByRole("button", { name: "Toggle side pane" }).click();
      await page.locator(".side-pane").waitFor();
      await page.screenshot({ path: join(out, `notes-pane-${size}-${scheme}.png`) });
      await page.getByRole("button", { name: "Close side pane" }).click();
      if (size === "phone") {
        await page.getByRole("button", { name: "Show explorer" }).click();
        await page.locator(".explorer-column").waitFor();
        await page.screenshot({ path: join(out, `notes-drawer-${size}-${scheme}.png`) });
        await page.keyboard.press("Escape");
      }
      if (size === "desktop") {
        await page.getByRole("button", { name: "Hide explorer" }).click();
        await page.getByRole("button", { name: "Show explorer" }).waitFor();
        await page.screenshot({ path: join(out, `notes-hidden-${size}-${scheme}.png`) });
        await page.getByRole("button", { name: "Show explorer" }).click();
        await page.locator(".explorer-column").waitFor();
      }
      await page.keyboard.press("Control+o");
      await page.keyboard.type("eigen");
      await page.getByRole("option", { selected: true }).waitFor();
      await page.screenshot({ path: join(out, `switcher-${size}-${scheme}.png`) });
      await page.keyboard.press("Escape");
      await page.keyboard.press("Control+;");
      await page.keyboard.press("/");
      await page.locator("dialog.shortcuts-help[open]").waitFor();
      await page.screenshot({ path: join(out, `help-${size}-${scheme}.png`) });
      await page.keyboard.press("Escape");
      await pageApi(page, "POST", "/api/files/folders", { name: "Lecture slides" });
      for (const name of ["syllabus.final.pdf", "problem-set-3.txt"]) {
        const made = (
          await pageApi(page, "POST", "/api/files/uploads", {
            name,
            size: 5,
            contentType: "text/plain",
          })
        ).body;
        await page.evaluate(
          async ([url, headers]) =>
            fetch(url, {
              method: "PUT",
              headers: Object.fromEntries(headers.map((h) => [h.name, h.value])),
              body: "hello",
            }),
          [made.upload.url, made.upload.headers],
        );
        await pageApi(page, "POST", `/api/files/${made.file.id}/complete`);
      }
      await page.goto(`${service.origin}/files`);
      await page.getByRole("grid", { name: "Files" }).waitFor();
      await page.getByText("Lecture slides").first().waitFor();
      await page.screenshot({ path: join(out, `files-${size}-${scheme}.png`) });
      await context.close();
    }
  }
  console.log(`screenshots in ${out}`);
} finally {
  await browser.close();
  await service.stop();
}
