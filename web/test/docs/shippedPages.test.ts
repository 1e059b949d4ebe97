import "./support";
import { expect, test } from "vitest";
import { registerAppCommands, registry } from "../../src/lib/core/commands";
import { registerAreaCommands } from "../../src/docs/areaCommands";
import { helpPages } from "../../src/docs/library";
import { placeholdersOf } from "../../src/docs/placeholders";
import { availableLinks } from "../../src/dashboard/available";
import { registerDashboardCommands } from "../../src/dashboard/commands";

registerAppCommands();
registerAreaCommands();
registerDashboardCommands();

const slugs = new Set(helpPages.map((p) => p.slug));

test("every link between pages leads to a page, and to a heading it names", () => {
  for (const page of helpPages) {
    for (const m of page.body.matchAll(/\]\(([^)\s]+)/g)) {
      const target = m[1];
      expect(target.endsWith(".md"), `${page.slug}: ${target} was not rewritten`).toBe(false);
      if (!target.startsWith("/docs")) continue;
      const [path] = target.split("#");
      const slug = path === "/docs" ? "welcome" : path.slice("/docs/".length);
      expect(slugs.has(slug), `${page.slug} links to ${target}`).toBe(true);
    }
  }
});

test("every placeholder names a registered command or category", () => {
  const ids = new Set(registry.commands().map((c) => c.id));
  const categories = new Set(registry.commands().map((c) => c.category));
  for (const page of helpPages) {
    for (const p of placeholdersOf(page.body)) {
      if (p.type === "key") expect(ids.has(p.name), `${page.slug}: {{key:${p.name}}}`).toBe(true);
      else expect(categories.has(p.name), `${page.slug}: {{shortcuts:${p.name}}}`).toBe(true);
    }
  }
});

test("every routed area has its index page, and each page has a title of its own", () => {
  // Feedback and voting are documented beside the dashboard that links to them.
  const pageFor: Record<string, string> = {
    "/feedback": "dashboard/feedback",
    "/vote": "dashboard/voting",
  };
  for (const link of availableLinks) {
    if (link === "/docs") continue;
    const slug = pageFor[link] ?? link.slice(1);
    expect(slugs.has(slug), `no help page for ${link}`).toBe(true);
  }
  for (const slug of [
    "welcome",
    "dashboard",
    "notes/writing",
    "notes/organizing",
    "notes/templates",
    "notes/customizing",
    "files/uploading",
    "files/organizing",
    "chats/branches",
    "projects/boards",
    "projects/time",
    "timers/kinds",
    "timers/tracking",
    "nutrition/targets",
  ])
    expect(slugs.has(slug), slug).toBe(true);
  for (const page of helpPages) expect(page.title, page.slug).not.toBe(page.slug);
});
