import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { mustOk, tree } from "./notes_support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

const defaultsOf = (state) => {
  const answers = {};
  for (const step of state.questionnaire.steps)
    for (const q of step.questions) if (q.default !== null) answers[q.id] = q.default;
  return answers;
};
const names = (items) => items.map((i) => `${i.kind}:${i.name}`);

test("a new account is not onboarded; the questionnaire has the core and notes steps", async () => {
  const ada = await signedInClient(service);
  const state = await mustOk(ada.get("/api/onboarding"));
  assert.equal(state.completed, false);
  const questions = Object.fromEntries(state.questionnaire.steps.flatMap((s) => s.questions).map((q) => [q.id, q]));
  assert.equal(questions.name.kind, "text");
  assert.deepEqual(questions.units.options.map((o) => o.value), ["metric", "imperial"]);
  assert.equal(questions.units.default, "metric");
  assert.equal(questions.starter_notes.kind, "multi");
  assert.equal(questions.flashcards.kind, "boolean");
  assert.equal(questions.language.requires, "learn_language");
  for (const step of state.questionnaire.steps) assert.ok(step.title && typeof step.description === "string");
});

test("preview creates nothing; a commit creates once, in turn and at once", async () => {
  const ada = await signedInClient(service);
  const answers = { ...defaultsOf(await mustOk(ada.get("/api/onboarding"))), name: "Ada", units: "imperial", starter_notes: ["welcome", "journal"], learn_language: true, language: "french", trackers: [], reflections: [], split: "none" };
  const preview = await mustOk(ada.post("/api/onboarding/preview", { answers }));
  assert.deepEqual(names(preview.items), ["note:Getting started", "note:Journal", "flashcards:Study tips", "flashcards:French basics"]);
  assert.equal((await tree(ada)).notes.length, 0);
  assert.equal((await mustOk(ada.get("/api/cards"))).items.length, 0);
  assert.equal((await mustOk(ada.get("/api/onboarding"))).completed, false);

  const both = await Promise.all([ada.post("/api/onboarding", { answers }), ada.post("/api/onboarding", { answers })]);
  for (const r of both) assert.equal(r.status, 200, r.text);
  const created = both.flatMap((r) => names(r.json.created)).sort();
  const skipped = both.flatMap((r) => names(r.json.skipped)).sort();
  const planned = ["flashcards:French basics", "flashcards:Study tips", "note:Getting started", "note:Journal"];
  assert.deepEqual(created, planned);
  assert.deepEqual(skipped, planned);
  assert.equal((await mustOk(ada.get("/api/cards?limit=100"))).items.length, 7);
  assert.deepEqual((await tree(ada)).notes.map((n) => n.title).sort(), ["Getting started", "Journal"]);

  const me = (await mustOk(ada.get("/api/account"))).account;
  assert.equal(me.name, "Ada");
  assert.equal(me.settings.units, "imperial");
  assert.equal((await mustOk(ada.get("/api/onboarding"))).completed, true);

  // In turn, with a name that differs in case: left alone.
  const again = await mustOk(ada.post("/api/onboarding", { answers: { starter_notes: ["welcome", "reading"], flashcards: true, learn_language: true, language: "german" } }));
  assert.deepEqual(names(again.created), ["note:Reading list", "flashcards:German basics"]);
  assert.deepEqual(names(again.skipped), ["note:Getting started", "flashcards:Study tips"]);
  assert.equal((await mustOk(ada.get("/api/account"))).account.name, "Ada", "an absent name is left alone");
});

test("the skip set commits on any build: unknown ids are ignored and nothing is created", async () => {
  const ada = await signedInClient(service);
  const skip = { trackers: [], reflections: [], split: "none", flashcards: false, lose_weight: false, learn_language: false };
  const r = await mustOk(ada.post("/api/onboarding", { answers: skip }));
  assert.deepEqual(r, { created: [], skipped: [] });
  assert.equal((await mustOk(ada.get("/api/onboarding"))).completed, true);
  assert.equal((await tree(ada)).notes.length, 0);
});

test("answers must be an object; a shown question's wrong answer names its field", async () => {
  const ada = await signedInClient(service);
  for (const body of [{}, { answers: [] }, { answers: "x" }, { answers: null }]) {
    const r = await ada.post("/api/onboarding/preview", body);
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.equal(r.json.errors[0].field, "answers");
  }
  const cases = [
    [{ units: "cubits" }, "answers/units"],
    [{ units: 3 }, "answers/units"],
    [{ name: "   " }, "answers/name"],
    [{ name: "x".repeat(81) }, "answers/name"],
    [{ starter_notes: ["welcome", "nope"] }, "answers/starter_notes"],
    [{ starter_notes: "welcome" }, "answers/starter_notes"],
    [{ flashcards: "yes" }, "answers/flashcards"],
    [{ learn_language: true, language: "klingon" }, "answers/language"],
  ];
  for (const [answers, field] of cases) {
    for (const path of ["/api/onboarding/preview", "/api/onboarding"]) {
      const r = await ada.post(path, { answers });
      assert.equal(r.status, 422, `${path} ${JSON.stringify(answers)}`);
      assert.deepEqual(r.json.errors.map((e) => e.field), [field]);
    }
  }
  // A hidden question's answer is ignored, whatever it holds.
  assert.deepEqual((await mustOk(ada.post("/api/onboarding/preview", { answers: { learn_language: false, language: "klingon", flashcards: false } }))).items, []);
  assert.equal((await mustOk(ada.get("/api/onboarding"))).completed, false, "a refused commit changes nothing");
  assert.equal((await ada.get("/api/onboarding")).status, 200);
  const anon = await fetch(`${service.base}/api/onboarding`);
  assert.equal(anon.status, 401);
});
