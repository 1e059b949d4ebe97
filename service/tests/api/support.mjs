// Starts real services on loopback for the API tests and talks to them the
// way a browser or the desktop app would, cookies included.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { randomBytes, createHash } from "node:crypto";

const serviceBin = process.env.QV_SERVICE_BIN;
if (!serviceBin) throw new Error("QV_SERVICE_BIN is not set");

// "sqlite" (default) or "postgres"; for PostgreSQL, QV_PG_ADMIN_URL names a
// server where each service gets a database of its own.
export const storage = process.env.QV_TEST_STORAGE ?? "sqlite";

function databaseFor(dataDir) {
  if (storage !== "postgres") return `sqlite:${join(dataDir, "quorvantis.db")}`;
  const admin = process.env.QV_PG_ADMIN_URL;
  const name = `qv_${randomBytes(6).toString("hex")}`;
  execFileSync("psql", [admin, "-q", "-c", `CREATE DATABASE ${name}`], { stdio: "pipe" });
  const url = new URL(admin);
  url.pathname = `/${name}`;
  return url.toString();
}

// `wrap` runs the service under another program (e.g. prlimit and its
// flags); `dataDir` and `database` share another service's.
export async function startService(extraArgs = [], { wrap = [], dataDir: sharedDir, database } = {}) {
  const dataDir = sharedDir ?? mkdtempSync(join(tmpdir(), "qv-api-"));
  const webRoot = join(dataDir, "web");
  execFileSync("mkdir", ["-p", join(webRoot, "assets")]);
  execFileSync("sh", [
    "-c",
    `printf '<!doctype html><title>Quorvantis</title><script>document.documentElement.dataset.boot=1</script><div id=app></div>' > ${webRoot}/index.html;` +
      `printf 'export const x = 1;' > ${webRoot}/assets/app-abc123.js; printf 'self.x=1' > ${webRoot}/sw.js;` +
      `printf '{}' > ${webRoot}/manifest.webmanifest`,
  ]);
  const args = [
    "--listen", "127.0.0.1:0",
    "--data-dir", dataDir,
    "--database", database ?? databaseFor(dataDir),
    "--web-root", webRoot,
    "--sign-in-limit-per-client", "1000",
    "--sign-in-limit-per-address", "50",
    ...extraArgs,
  ];
  const child = wrap.length
    ? spawn(wrap[0], [...wrap.slice(1), serviceBin, ...args], { stdio: ["ignore", "pipe", "pipe"] })
    : spawn(serviceBin, args, { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  let started = false;
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`service did not start:\n${output}`)), 20000);
    const onData = (chunk) => {
      output += chunk;
      // Only until the port is known: the log grows by a line per request.
      if (started) return;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(output);
      if (m) {
        started = true;
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (c) => (output += c));
    child.on("exit", (code) => reject(new Error(`service exited with ${code}:\n${output}`)));
  });
  const base = `http://127.0.0.1:${port}`;
  return {
    base,
    port,
    args,
    origin: `http://localhost:${port}`,
    dataDir,
    pid: child.pid,
    child,
    output: () => output,
    outbox: join(dataDir, "outbox"),
    async stop() {
      child.kill("SIGTERM");
      await new Promise((r) => (child.exitCode !== null ? r() : child.on("exit", r)));
      if (!sharedDir) rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// A client with its own cookie jar: one browser, or one desktop app when it
// carries a bearer token.
export class Client {
  constructor(service, { bearer } = {}) {
    this.service = service;
    this.cookies = new Map();
    this.bearer = bearer;
  }

  async request(method, path, { body, headers = {}, raw } = {}) {
    const h = { ...headers };
    if (this.cookies.size) h.cookie = [...this.cookies].map(([k, v]) => `${k}=${v}`).join("; ");
    if (this.bearer) h.authorization = `Bearer ${this.bearer}`;
    let payload;
    if (raw !== undefined) payload = raw;
    else if (body !== undefined) {
      payload = JSON.stringify(body);
      h["content-type"] ??= "application/json";
    }
    const res = await fetch(this.service.base + path, { method, headers: h, body: payload, redirect: "manual" });
    for (const line of res.headers.getSetCookie()) {
      const [pair, ...attrs] = line.split(";");
      const eq = pair.indexOf("=");
      const name = pair.slice(0, eq).trim();
      const value = pair.slice(eq + 1).trim();
      const maxAge = attrs.map((a) => a.trim().toLowerCase()).find((a) => a.startsWith("max-age="));
      if (value === "" || maxAge === "max-age=0") this.cookies.delete(name);
      else this.cookies.set(name, value);
    }
    const text = await res.text();
    let json;
    try {
      json = text ? JSON.parse(text) : undefined;
    } catch {
      json = undefined;
    }
    return { status: res.status, headers: res.headers, text, json, setCookies: res.headers.getSetCookie() };
  }
  get(path, o) { return this.request("GET", path, o); }
  post(path, body, o = {}) { return this.request("POST", path, { ...o, body }); }
  patch(path, body, o = {}) { return this.request("PATCH", path, { ...o, body }); }
  delete(path, body, o = {}) { return this.request("DELETE", path, { ...o, body }); }
}

export function outboxFiles(service) {
  return existsSync(service.outbox) ? readdirSync(service.outbox).filter((f) => f.endsWith(".eml")) : [];
}

// The sign-in link in the newest outbox message to this address, among the
// messages not in `before` (the files present before the link was asked
// for), waiting for it to arrive: mail is written in the background.
export async function linkFromOutbox(service, email, { before = [] } = {}) {
  const seen = new Set(before);
  for (let i = 0; i < 200; i++) {
    const files = outboxFiles(service).filter((f) => !seen.has(f)).sort();
    for (const f of files.reverse()) {
      const text = readFileSync(join(service.outbox, f), "utf8");
      if (!text.includes(`\r\nTo: ${email}\r\n`)) continue;
      const m = /(http:\/\/\S+\/iam\/verify\?token=[A-Za-z0-9_-]+)/.exec(text);
      if (m) return { link: m[1], file: f, text };
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no sign-in e-mail for ${email}`);
}

export function tokenOf(link) {
  return new URL(link).searchParams.get("token");
}

let counter = 0;
export function uniqueEmail(name = "user") {
  counter += 1;
  return `${name}.${process.pid}.${counter}.${randomBytes(3).toString("hex")}@example.com`;
}

// Signs a new browser in as this address and returns the client.
export async function signedInClient(service, email = uniqueEmail()) {
  const browser = new Client(service);
  const before = outboxFiles(service);
  const asked = await browser.post("/api/iam/magic-link", { email, timezone: "Europe/Berlin", weekStartDay: 1 });
  if (asked.status !== 204) throw new Error(`magic-link answered ${asked.status}: ${asked.text}`);
  const { link } = await linkFromOutbox(service, email.trim().toLowerCase(), { before });
  const verified = await browser.post("/api/iam/verify", { token: tokenOf(link) });
  if (verified.status !== 200) throw new Error(`verify answered ${verified.status}: ${verified.text}`);
  browser.email = email;
  browser.account = verified.json.account;
  return browser;
}

export function pkcePair() {
  const verifier = randomBytes(32).toString("base64url");
  const challenge = createHash("sha256").update(verifier).digest("base64url");
  return { verifier, challenge };
}

export const TRACE_ID = /^[0-9a-f]{32}$/;
