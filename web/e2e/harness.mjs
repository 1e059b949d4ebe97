// Starts a real service on a loopback port with a fresh data folder, drives Debian's chromium
// with playwright-core, and reads sign-in links from the service's outbox.
import { spawn, execFileSync } from "node:child_process";
import {
  cpSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  existsSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const webRoot = new URL("..", import.meta.url).pathname;
const repoRoot = process.env.QV_ROOT ?? join(webRoot, "..");
const buildDir = process.env.QV_BUILD ?? join(repoRoot, "build");

export function serviceBinary() {
  return process.env.QV_SERVICE ?? join(buildDir, "bin", "quorvantis-service");
}

function chromiumPath() {
  if (process.env.QV_CHROMIUM) return process.env.QV_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      /* try the next name */
    }
  }
  throw new Error("chromium not found on PATH; set QV_CHROMIUM");
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
    srv.on("error", reject);
  });
}

/** The built web client the tests serve: web/dist, or $QV_WEB_DIST when set. */
export function webDist() {
  return process.env.QV_WEB_DIST ?? join(webRoot, "dist");
}

/**
 * A running service with its own data folder and, when asked, its own copy of the web client;
 * `args` are further service flags (such as "--uploads-disabled").
 */
export async function startService({ copyWebRoot = false, args = [] } = {}) {
  const port = await freePort();
  const dataDir = mkdtempSync(join(tmpdir(), "qv-e2e-data-"));
  let root = webDist();
  if (copyWebRoot) {
    root = mkdtempSync(join(tmpdir(), "qv-e2e-web-"));
    cpSync(webDist(), root, { recursive: true });
  }
  const origin = `http://localhost:${port}`;
  const child = spawn(
    serviceBinary(),
    [
      "--listen",
      `127.0.0.1:${port}`,
      "--data-dir",
      dataDir,
      "--web-root",
      root,
      "--public-origin",
      origin,
      ...args,
    ],
    {
      stdio: ["ignore", "pipe", "pipe"],
      // Every test signs in from the same loopback address.
      env: { ...process.env, QV_SIGN_IN_LIMIT_PER_CLIENT: "1000" },
    },
  );
  let log = "";
  child.stdout.on("data", (d) => (log += d));
  child.stderr.on("data", (d) => (log += d));
  const deadline = Date.now() + 20000;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`the service exited early:\n${log}`);
    try {
      const r = await fetch(`http://127.0.0.1:${port}/api/iam/me`);
      if (r.status < 500) break;
    } catch {
      /* not listening yet */
    }
    if (Date.now() > deadline) throw new Error(`the service did not start:\n${log}`);
    await new Promise((r) => setTimeout(r, 100));
  }
  return {
    origin,
    port,
    dataDir,
    webRoot: root,
    log: () => log,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
      rmSync(dataDir, { recursive: true, force: true });
      if (copyWebRoot) rmSync(root, { recursive: true, force: true });
    },
  };
}

/** Chromium; `args` are further flags (such as the WebGPU ones). */
export async function launchBrowser(args = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-quic",
      ...args,
    ],
  });
}

function decodeMail(text) {
  // Quoted-printable bodies: soft line breaks and escaped bytes.
  if (/Content-Transfer-Encoding:\s*quoted-printable/i.test(text)) {
    text = text
      .replace(/=\r?\n/g, "")
      .replace(/=([0-9A-F]{2})/gi, (_, h) => String.fromCharCode(parseInt(h, 16)));
  }
  return text;
}

/** The newest sign-in link e-mailed to an address, waiting for it to arrive. */
export async function signInLink(service, email, after = 0) {
  const outbox = join(service.dataDir, "outbox");
  const deadline = Date.now() + 10000;
  for (;;) {
    if (existsSync(outbox)) {
      const mails = readdirSync(outbox)
        .filter((f) => f.endsWith(".eml"))
        .map((f) => ({ f, at: statSync(join(outbox, f)).mtimeMs }))
        .filter((m) => m.at >= after)
        .sort((a, b) => b.at - a.at || (a.f < b.f ? 1 : -1));
      for (const m of mails) {
        const text = decodeMail(readFileSync(join(outbox, m.f), "utf8"));
        const to = /^To:\s*(.*)$/im.exec(text)?.[1] ?? "";
        if (!to.toLowerCase().includes(email.toLowerCase())) continue;
        const link = /https?:\/\/[^\s"'<>]+\/iam\/verify\?token=[A-Za-z0-9_\-.~%]+/.exec(text)?.[0];
        if (link) return link;
      }
    }
    if (Date.now() > deadline) throw new Error(`no sign-in e-mail for ${email}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Signs in through the login form and the e-mailed link; resolves on the page it lands on. */
export async function signIn(page, service, email, loginPath = "/login") {
  await page.goto(service.origin + loginPath);
  const asked = Date.now() - 1000;
  await page.getByLabel("Email").fill(email);
  await page.getByRole("button", { name: "Email me a sign-in link" }).click();
  await page.getByRole("heading", { name: "Check your email" }).waitFor();
  const link = await signInLink(service, email, asked);
  await page.goto(link);
  await page.waitForURL((url) => url.pathname !== "/iam/verify");
}

let counter = 0;
export function newEmail(tag = "user") {
  counter++;
  return `${tag}-${process.pid}-${counter}@example.test`;
}

/** A call of the service API from the page, with its session: `{ status, body }`. */
export function pageApi(page, method, path, body) {
  return page.evaluate(
    async ([method, path, body]) => {
      const r = await fetch(path, {
        method,
        headers: body === undefined ? {} : { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await r.text();
      return { status: r.status, body: text ? JSON.parse(text) : null };
    },
    [method, path, body],
  );
}

const axeSource = readFileSync(join(webRoot, "node_modules", "axe-core", "axe.min.js"), "utf8");

/**
 * Runs axe-core on the page as it is and returns its serious and critical violations, as
 * "rule: target" lines (empty when there are none). `include` (a CSS selector) limits the
 * check to that part of the page.
 */
export async function accessibilityProblems(page, include = null) {
  // Evaluated rather than added as a script tag: the page's policy refuses inline scripts.
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async (include) => {
    const context = include ? { include: [include] } : document;
    // eslint-disable-next-line no-undef
    const result = await axe.run(context, { resultTypes: ["violations"] });
    return result.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(" ")}`));
  }, include);
  return violations;
}

/**
 * `accessibilityProblems` in the light and the dark theme (the system preference, which the
 * default theme follows); fails on any.
 */
export async function checkAccessibility(page, label) {
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.waitForFunction(
      (dark) => document.documentElement.classList.contains("dark") === dark,
      scheme === "dark",
    );
    const problems = await accessibilityProblems(page);
    if (problems.length) throw new Error(`${label} (${scheme}):\n${problems.join("\n")}`);
  }
  await page.emulateMedia({ colorScheme: "light" });
}

/**
 * Makes the account of an address exist with its onboarding done, from a browser context of
 * its own, so that a later sign-in lands where it was going instead of on /setup.
 */
export async function onboardAccount(browser, service, email) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await signIn(page, service, email);
  const r = await pageApi(page, "POST", "/api/onboarding", { answers: {} });
  if (r.status !== 200) throw new Error(`onboarding failed: ${r.status}`);
  await context.close();
}
