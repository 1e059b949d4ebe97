// Screenshots of the sign-in page, the empty shell and the settings page, light and dark,
// for a person to look at. Writes PNGs into $QV_SCREENSHOTS (default: build/web-screenshots).
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser, newEmail, signIn, startService } from "./harness.mjs";

const out =
  process.env.QV_SCREENSHOTS ??
  join(process.env.QV_BUILD ?? new URL("../../build", import.meta.url).pathname, "web-screenshots");
mkdirSync(out, { recursive: true });
const service = await startService();
const browser = await launchBrowser();
try {
  for (const scheme of ["light", "dark"]) {
    const context = await browser.newContext({
      colorScheme: scheme,
      viewport: { width: 1280, height: 800 },
    });
    const page = await context.newPage();
    await page.goto(service.origin + "/login");
    await page.getByRole("heading", { name: "Sign in" }).waitFor();
    await page.screenshot({ path: join(out, `login-${scheme}.png`) });
    await signIn(page, service, newEmail(`shot-${scheme}`));
    await page.getByRole("heading", { name: "Set up Quorvantis in a minute" }).waitFor();
    await page.screenshot({ path: join(out, `setup-${scheme}.png`) });
    await page.getByRole("button", { name: "Skip setup" }).click();
    await page.getByRole("heading", { name: "Dashboard" }).waitFor();
    await page.screenshot({ path: join(out, `shell-${scheme}.png`) });
    await page.goto(service.origin + "/account/settings");
    await page.getByRole("heading", { name: "Settings", level: 1 }).waitFor();
    await page
      .getByText("Saved.")
      .waitFor({ state: "detached" })
      .catch(() => {});
    await page.screenshot({ path: join(out, `settings-${scheme}.png`), fullPage: false });
    await page.setViewportSize({ width: 390, height: 800 });
    await page.goto(service.origin + "/");
    await page.getByRole("heading", { name: "Dashboard" }).waitFor();
    await page.screenshot({ path: join(out, `shell-narrow-${scheme}.png`) });
    await context.close();
  }
  console.log(`screenshots in ${out}`);
} finally {
  await browser.close();
  await service.stop();
}
