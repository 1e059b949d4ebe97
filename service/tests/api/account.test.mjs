import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, Client, signedInClient, uniqueEmail, linkFromOutbox, outboxFiles, tokenOf, pkcePair } from "./support.mjs";

let service;
const admin = uniqueEmail("admin");
before(async () => { service = await startService(["--admin-email", admin.toUpperCase()]); });
after(async () => { await service?.stop(); });

test("the account can be read and changed field by field", async () => {
  const ada = await signedInClient(service);
  const got = await ada.get("/api/account");
  assert.equal(got.status, 200);
  assert.equal(got.json.account.email, ada.email);

  const changed = await ada.patch("/api/account", { name: "  Ada Lovelace  ", timezone: " America/New_York ", weekStartDay: 7 });
  assert.equal(changed.status, 200);
  assert.equal(changed.json.account.name, "Ada Lovelace");
  assert.equal(changed.json.account.timezone, "America/New_York");
  assert.equal(changed.json.account.weekStartDay, 7);

  const settings = { navigation: { order: ["/notes", "/schedule"], reorderable: true }, hiddenApps: ["/metrics"], notes: { editor: { indent: { tabSize: 2 } } } };
  assert.deepEqual((await ada.patch("/api/account", { settings })).json.account.settings, settings);
  // Settings are replaced whole, and untouched fields stay.
  const replaced = await ada.patch("/api/account", { settings: { hiddenApps: [] } });
  assert.deepEqual(replaced.json.account.settings, { hiddenApps: [] });
  assert.equal(replaced.json.account.name, "Ada Lovelace");
  assert.deepEqual((await ada.get("/api/iam/me")).json.settings, { hiddenApps: [] });
});

test("account changes are validated with the shared messages", async () => {
  const ada = await signedInClient(service);
  const emoji = "\u{1F600}";
  const cases = [
    [{ name: emoji.repeat(81) }, "name", "Must be at most 80 characters"],
    [{ timezone: "Mars/Olympus" }, "timezone", "Choose a timezone"],
    [{ timezone: "   " }, "timezone", "Choose a timezone"],
    [{ weekStartDay: 0 }, "weekStartDay", null],
    [{ weekStartDay: 8 }, "weekStartDay", null],
    [{ weekStartDay: 1.5 }, "weekStartDay", null],
    [{ settings: "dark" }, "settings", null],
    [{ settings: { blob: "x".repeat(300 * 1024) } }, "settings", null],
  ];
  for (const [body, field, message] of cases) {
    const r = await ada.patch("/api/account", body);
    assert.equal(r.status, 422, JSON.stringify(body).slice(0, 80));
    assert.equal(r.json.errors[0].field, field);
    if (message) assert.equal(r.json.errors[0].message, message);
  }
  assert.equal((await ada.patch("/api/account", { name: emoji.repeat(80) })).status, 200);
  const unchanged = (await ada.get("/api/account")).json.account;
  assert.equal(unchanged.timezone, "Europe/Berlin");
  assert.equal(unchanged.weekStartDay, 1);
});

test("one account never sees another's data", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  await ada.patch("/api/account", { name: "Ada", settings: { secret: "ada's" } });
  const seen = (await bob.get("/api/account")).json.account;
  assert.notEqual(seen.id, ada.account.id);
  assert.equal(seen.name, "");
  assert.deepEqual(seen.settings, { notes: { restoreTabs: true } });
  await bob.patch("/api/account", { name: "Bob" });
  assert.equal((await ada.get("/api/account")).json.account.name, "Ada");
});

test("administrators are named by the setting, in any letter case", async () => {
  const boss = await signedInClient(service, admin);
  assert.deepEqual((await boss.get("/api/account")).json.account.permissions, ["administer"]);
  const user = await signedInClient(service);
  assert.deepEqual((await user.get("/api/account")).json.account.permissions, []);
});

test("deleting the account needs its address and removes everything", async () => {
  const ada = await signedInClient(service);
  await ada.patch("/api/account", { name: "Ada", settings: { kept: false } });
  const { verifier, challenge } = pkcePair();
  const code = (await ada.post("/api/iam/desktop/codes", { challenge })).json.code;
  const token = (await new Client(service).post("/api/iam/desktop/token", { code, codeVerifier: verifier })).json.token;
  const desktop = new Client(service, { bearer: token });
  assert.equal((await desktop.get("/api/account")).status, 200);
  const pendingCode = (await ada.post("/api/iam/desktop/codes", { challenge })).json.code;

  const wrong = await ada.delete("/api/account", { confirmEmail: "someone@example.com" });
  assert.equal(wrong.status, 422);
  assert.equal(wrong.json.errors[0].field, "confirmEmail");
  assert.equal(wrong.json.errors[0].message, "Type your account email to confirm");
  assert.equal((await ada.delete("/api/account", {})).status, 422);

  const gone = await ada.delete("/api/account", { confirmEmail: `  ${ada.email.toUpperCase()} ` });
  assert.equal(gone.status, 204);
  assert.equal((await ada.get("/api/account")).status, 401);
  assert.equal((await ada.get("/api/iam/me")).json, null);
  assert.equal((await desktop.get("/api/account")).status, 401);
  const late = await new Client(service).post("/api/iam/desktop/token", { code: pendingCode, codeVerifier: verifier });
  assert.equal(late.json.code, "invalid_token");

  // The address can start over, as a new account.
  const again = await signedInClient(service, ada.email);
  assert.notEqual(again.account.id, ada.account.id);
  assert.equal(again.account.name, "");
  assert.deepEqual(again.account.settings, { notes: { restoreTabs: true } });
});

test("links asked for before deletion die with the account", async () => {
  const ada = await signedInClient(service);
  const before = outboxFiles(service);
  await new Client(service).post("/api/iam/magic-link", { email: ada.email });
  const { link } = await linkFromOutbox(service, ada.email, { before });
  assert.equal((await ada.delete("/api/account", { confirmEmail: ada.email })).status, 204);
  const r = await new Client(service).post("/api/iam/verify", { token: tokenOf(link), confirm: true });
  assert.equal(r.json.code, "invalid_token");
});
