// Feedback threads and the staff inbox.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient, uniqueEmail } from "./support.mjs";

const staffEmail = uniqueEmail("staff");
let service;
before(async () => {
  service = await startService(["--admin-email", staffEmail]);
});
after(() => service?.stop());

test("a thread: sent, answered by the staff, unread until seen, closed to others", async () => {
  const ada = await signedInClient(service);
  const eve = await signedInClient(service);
  const staff = await signedInClient(service, staffEmail);

  const sent = await ada.post("/api/feedback", { category: "bug", message: "  Crash on save  ", app: "notes" });
  assert.equal(sent.status, 201, sent.text);
  assert.equal(sent.json.message, "Crash on save");
  const id = sent.json.id;

  assert.deepEqual((await staff.get("/api/feedback/unread-count")).json, { mine: 0, inbox: 1 });
  assert.deepEqual((await eve.get("/api/feedback/unread-count")).json, { mine: 0, inbox: 0 });

  // Nobody but the author and the staff reads, replies to or marks a thread.
  for (const [method, path, body] of [
    ["GET", `/api/feedback/${id}`],
    ["POST", `/api/feedback/${id}/replies`, { message: "me too" }],
    ["POST", `/api/feedback/${id}/seen`],
    ["POST", `/api/feedback/${id}/unseen`],
  ]) {
    assert.equal((await eve.request(method, path, { body })).status, 404, `${method} ${path}`);
  }

  const answered = await staff.post(`/api/feedback/${id}/replies`, { message: "Fixed, thanks" });
  assert.equal(answered.status, 200, answered.text);
  assert.equal(answered.json.replies[0].fromAdmin, true);
  const mine = await ada.get("/api/feedback/mine");
  assert.equal(mine.json.items[0].unread, true);
  assert.equal(mine.json.items[0].replyCount, 1);
  assert.equal((await ada.get("/api/feedback/unread-count")).json.mine, 1);

  const thread = await ada.get(`/api/feedback/${id}`);
  assert.equal(thread.json.feedback.email, ada.account.email);
  assert.equal(thread.json.replies[0].message, "Fixed, thanks");
  assert.equal((await ada.post(`/api/feedback/${id}/seen`)).status, 204);
  assert.equal((await ada.get("/api/feedback/unread-count")).json.mine, 0);
  assert.equal((await ada.post(`/api/feedback/${id}/unseen`)).status, 204);
  assert.equal((await ada.get("/api/feedback/unread-count")).json.mine, 1);

  // The author's answer is not from the staff; the staff's shared mark clears the inbox.
  const back = await ada.post(`/api/feedback/${id}/replies`, { message: "Great" });
  assert.equal(back.json.replies[1].fromAdmin, false);
  assert.equal((await staff.post(`/api/feedback/${id}/seen`)).status, 204);
  assert.equal((await staff.get("/api/feedback/unread-count")).json.inbox, 0);

  const inbox = await staff.get("/api/admin/feedback?status=new&standalone=true");
  assert.ok(inbox.json.items.some((f) => f.id === id && f.email === ada.account.email));
  const patched = await staff.patch(`/api/admin/feedback/${id}`, { status: "reviewed" });
  assert.equal(patched.json.status, "reviewed");
});

test("message limits count code points; categories and apps are checked", async () => {
  const ada = await signedInClient(service);
  const cases = [
    [{ category: "general", message: "   " }, "message", "Write a message"],
    [{ category: "general", message: "x".repeat(5001) }, "message", "Keep it under 5000 characters"],
    [{ category: "general", message: "🙂".repeat(5001) }, "message", "Keep it under 5000 characters"],
    [{ category: "praise", message: "hi" }, "category"],
    [{ category: "general", message: "hi", app: "/notes" }, "app"],
    [{ category: "general", message: "hi", app: "../x" }, "app"],
  ];
  for (const [body, field, message] of cases) {
    const r = await ada.post("/api/feedback", body);
    assert.equal(r.status, 422, JSON.stringify(body).slice(0, 80));
    const error = r.json.errors.find((e) => e.field === field);
    assert.ok(error, r.text);
    if (message) assert.equal(error.message, message);
  }
  // 5000 emoji are 10000 UTF-16 units but 5000 characters.
  assert.equal((await ada.post("/api/feedback", { category: "general", message: "🙂".repeat(5000) })).status, 201);
  assert.equal((await ada.post("/api/feedback", { message: "x", pollItemId: "nope" })).status, 404);
});

test("20 an hour, then 429", async () => {
  const ada = await signedInClient(service);
  for (let i = 0; i < 20; i++) {
    assert.equal((await ada.post("/api/feedback", { category: "general", message: `n${i}` })).status, 201);
  }
  assert.equal((await ada.post("/api/feedback", { category: "general", message: "one more" })).status, 429);
  const page = await ada.get("/api/feedback/mine?limit=15");
  assert.equal(page.json.items.length, 15);
  assert.equal(page.json.items[0].message, "n19");
  const next = await ada.get(`/api/feedback/mine?limit=15&cursor=${encodeURIComponent(page.json.nextCursor)}`);
  assert.equal(next.json.items.length, 5);
  assert.equal(next.json.nextCursor, null);
});

test("staff routes answer not_found to everyone else; feedback outlives its author", async () => {
  const ada = await signedInClient(service);
  const staff = await signedInClient(service, staffEmail);
  const sent = await ada.post("/api/feedback", { category: "feature_idea", message: "Dark mode" });
  assert.equal((await ada.get("/api/admin/feedback")).status, 404);
  assert.equal((await ada.patch(`/api/admin/feedback/${sent.json.id}`, { status: "archived" })).status, 404);
  assert.equal((await staff.get("/api/admin/feedback?status=bogus")).status, 422);
  assert.equal((await ada.delete("/api/account", { confirmEmail: ada.account.email })).status, 204);
  const thread = await staff.get(`/api/feedback/${sent.json.id}`);
  assert.equal(thread.status, 200);
  assert.equal(thread.json.feedback.email, null);
});
