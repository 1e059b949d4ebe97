import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { startService, signedInClient } from "./support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

async function ok(promise, status = 200) {
  const r = await promise;
  assert.equal(r.status, status, r.text.slice(0, 300));
  return r.json;
}
const put = (client, path, body) => client.request("PUT", path, { body });
const card = (client, body) => ok(client.post("/api/cards", body));
const review = (client, id, body) =>
  client.post(`/api/cards/${id}/reviews`, { mode: "scheduled", rating: 3, durationMs: 1200, attemptId: randomUUID(), ...body });

test("card input is checked per type with the form's messages", async () => {
  const ada = await signedInClient(service);
  const cases = [
    [{ type: "true_false", front: "  " }, "front", "Required"],
    [{ type: "true_false", front: "x" }, "boolAnswer", "Required"],
    [{ type: "multiple_choice", front: "x", choices: [{ text: "a", isCorrect: true }] }, "choices", "Add at least 2 choices."],
    [{ type: "multiple_choice", front: "x", choices: [{ text: "a" }, { text: "b" }] }, "choices", "Mark at least one choice correct."],
    [{ type: "multiple_choice", front: "x", choices: [{ text: " ", isCorrect: true }, { text: "b" }] }, "choices/0/text", "Required"],
    [{ type: "fill_blank", front: "no blank", blanks: [] }, "front", "Type two underscores (__) in the front where the blank goes."],
    [{ type: "fill_blank", front: "a __ b ____", blanks: [{ answer: "x" }, { answer: " " }] }, "blanks/1/answer", "Blank 2 needs an answer."],
    [{ type: "fill_blank", front: "a __ b ____", blanks: [{ answer: "x" }] }, "blanks", "Blank 2 needs an answer."],
    [{ type: "fill_blank", front: "a ___ b", blanks: [{ answer: "x" }, { answer: "y" }] }, "blanks", "The front has 1 blank; remove the extra answers."],
    [{ type: "free_text", front: "x", fuzzyMatch: true, fuzzyDistance: 6 }, "fuzzyDistance", "Between 1 and 5"],
    [{ type: "numeric", front: "x" }, "numericAnswer", "Numeric cards need an answer."],
    [{ type: "numeric", front: "x", numericAnswer: 1, numericTolerance: -1 }, "numericTolerance", "At least 0"],
    [{ type: "numeric", front: "x", numericAnswer: "1" }, "numericAnswer", "Must be a number"],
    [{ type: "true_false", front: "x".repeat(10001), boolAnswer: true }, "front", "Must be at most 10000 characters"],
    [{ type: "true_false", front: "x", boolAnswer: true, tags: ["t".repeat(51)] }, "tags/0", "Must be at most 50 characters"],
    [{ type: "other", front: "x" }, "type", "Choose one of the five card types"],
  ];
  for (const [body, field, message] of cases) {
    const r = await ada.post("/api/cards", body);
    assert.equal(r.status, 422, `${field}: ${r.text.slice(0, 200)}`);
    assert.ok(r.json.errors.some((e) => e.field === field && e.message === message), `${field}: ${JSON.stringify(r.json.errors)}`);
  }
  // Code points, not UTF-16 units: 10,000 emoji fit.
  await card(ada, { type: "true_false", front: "\u{1F600}".repeat(10000), boolAnswer: true });
});

test("a card keeps only its own type's answers, its type, and its choices' ids", async () => {
  const ada = await signedInClient(service);
  const c = await card(ada, {
    type: "multiple_choice", front: "  Pick  ", boolAnswer: true, numericAnswer: 3, freeTextAnswers: ["x"],
    choices: [{ text: " Red ", isCorrect: true }, { text: "Blue", isCorrect: false }], tags: ["Colours", "colours", " Art "],
  });
  assert.equal(c.front, "Pick");
  assert.equal(c.boolAnswer, null);
  assert.equal(c.numericAnswer, null);
  assert.deepEqual(c.freeTextAnswers, []);
  assert.deepEqual(c.choices.map((x) => [x.text, x.isCorrect, x.position]), [["Red", true, 0], ["Blue", false, 1]]);
  assert.deepEqual(c.tags.map((t) => t.name), ["Colours", "Art"]);
  const [red, blue] = c.choices.map((x) => x.id);

  // Resent without ids: unchanged texts keep theirs, an edited row keeps its position's, added rows get new ones.
  const saved = await ok(put(ada, `/api/cards/${c.id}`, {
    type: "multiple_choice", front: "Pick", tags: ["ART"],
    choices: [{ text: "Bluish", isCorrect: false }, { text: "Red", isCorrect: true }, { text: "Green" }],
  }));
  assert.equal(saved.choices[1].id, red);
  assert.ok(![red, blue].includes(saved.choices[0].id), "the first row's old id went with its text");
  assert.ok(![red, blue].includes(saved.choices[2].id));
  const edited = await ok(put(ada, `/api/cards/${c.id}`, {
    type: "multiple_choice", front: "Pick",
    choices: [{ text: "Bluish", isCorrect: false }, { text: "Scarlet", isCorrect: true }, { text: "Green" }],
  }));
  assert.deepEqual(edited.choices.map((x) => x.id), saved.choices.map((x) => x.id));
  assert.deepEqual(saved.tags.map((t) => t.name), ["Art"]);

  const locked = await put(ada, `/api/cards/${c.id}`, { type: "true_false", front: "x", boolAnswer: true });
  assert.equal(locked.status, 422);
  assert.deepEqual(locked.json.errors.map((e) => [e.field, e.message]), [["type", "Card type cannot change after creation."]]);
  assert.equal((await ok(ada.get(`/api/cards/${c.id}`))).type, "multiple_choice");
});

test("lists page newest first, search literally, filter by tag and leave archived cards out", async () => {
  const ada = await signedInClient(service);
  const made = [];
  for (let i = 0; i < 5; i++) {
    made.push(await card(ada, { type: "true_false", front: `Card ${i} ${i === 2 ? "100%_done" : "ÄPFEL"}`, boolAnswer: true, tags: i % 2 ? ["odd"] : [] }));
  }
  const first = await ok(ada.get("/api/cards?limit=2"));
  assert.deepEqual(first.items.map((c) => c.front.slice(0, 6)), ["Card 4", "Card 3"]);
  const second = await ok(ada.get(`/api/cards?limit=2&cursor=${encodeURIComponent(first.nextCursor)}`));
  assert.deepEqual(second.items.map((c) => c.front.slice(0, 6)), ["Card 2", "Card 1"]);
  assert.deepEqual((await ok(ada.get(`/api/cards?q=${encodeURIComponent(" %_d ")}`))).items.map((c) => c.id), [made[2].id]);
  assert.equal((await ok(ada.get("/api/cards?q=äpfel"))).items.length, 4);
  assert.equal((await ok(ada.get("/api/cards?q=_"))).items.length, 1);
  const tags = await ok(ada.get("/api/tags"));
  const odd = tags.items.find((t) => t.name === "odd");
  assert.equal(odd.cardCount, 2);
  assert.equal((await ok(ada.get(`/api/cards?tagId=${odd.id}`))).items.length, 2);

  await ok(ada.post(`/api/cards/${made[1].id}/archive`), 204);
  await ok(ada.post(`/api/cards/${made[1].id}/archive`), 204);
  assert.equal((await ok(ada.get(`/api/cards?tagId=${odd.id}`))).items.length, 1);
  assert.equal((await ok(ada.get(`/api/cards?tagId=${odd.id}&includeArchived=true`))).items.length, 2);
  assert.ok(!(await ok(ada.get("/api/review/queue"))).some((c) => c.id === made[1].id));
  await ok(ada.post(`/api/cards/${made[1].id}/restore`), 204);
  await ok(ada.post(`/api/cards/${made[1].id}/restore`), 204);
  assert.ok((await ok(ada.get("/api/review/queue"))).some((c) => c.id === made[1].id));
  assert.equal((await ada.get("/api/cards?limit=0")).status, 422);
});

test("tags: names are unique ignoring case, colours follow the colour rule, deleting leaves the cards", async () => {
  const ada = await signedInClient(service);
  const t = await ok(ada.post("/api/tags", { name: "  Biology ", color: "#22AA55" }));
  assert.equal(t.name, "Biology");
  assert.equal(t.color, "#22aa55");
  const taken = await ada.post("/api/tags", { name: "biology" });
  assert.equal(taken.status, 409);
  assert.equal(taken.json.code, "conflict");
  assert.equal(taken.json.errors[0].field, "name");
  assert.equal((await ada.post("/api/tags", { name: "x", color: "red" })).status, 422);
  const other = await ok(ada.post("/api/tags", { name: "Chem" }));
  assert.equal((await ada.patch(`/api/tags/${other.id}`, { name: "BIOLOGY" })).status, 409);
  assert.equal((await ok(ada.patch(`/api/tags/${t.id}`, { color: null }))).color, null);
  const c = await card(ada, { type: "true_false", front: "x", boolAnswer: false, tags: ["biology"] });
  assert.equal(c.tags[0].id, t.id);
  await ok(ada.delete(`/api/tags/${t.id}`), 204);
  assert.deepEqual((await ok(ada.get(`/api/cards/${c.id}`))).tags, []);
});

test("the queue: due cards most overdue first, then new ones oldest first; Grind tops up without moving due dates", async () => {
  const ada = await signedInClient(service);
  const a = await card(ada, { type: "true_false", front: "a", boolAnswer: true });
  const b = await card(ada, { type: "true_false", front: "b", boolAnswer: true });
  const c = await card(ada, { type: "true_false", front: "c", boolAnswer: true });
  assert.deepEqual((await ok(ada.get("/api/review/queue"))).map((x) => x.front), ["a", "b", "c"]);
  // Good sends a card a day ahead; Again brings it back in 10 minutes.
  await ok(review(ada, a.id, { rating: 3, response: { kind: "bool", value: true } }));
  assert.deepEqual((await ok(ada.get("/api/review/queue"))).map((x) => x.front), ["b", "c"]);
  assert.deepEqual((await ok(ada.get("/api/review/queue?mode=grind"))).map((x) => x.front), ["b", "c", "a"]);
  assert.deepEqual((await ok(ada.get("/api/review/queue?limit=1"))).map((x) => x.front), ["b"]);
  const before = await ok(ada.get("/api/flashcards/stats"));
  const g = await ok(review(ada, a.id, { mode: "grind", rating: 1, response: { kind: "bool", value: false } }));
  assert.equal(g.correct, false);
  assert.equal(g.review.mode, "grind");
  assert.deepEqual((await ok(ada.get("/api/review/queue"))).map((x) => x.front), ["b", "c"]);
  const after = await ok(ada.get("/api/flashcards/stats"));
  assert.equal(after.grindReviews30d, before.grindReviews30d + 1);
  assert.equal(after.newCards, 2);
  assert.equal(after.dueNow, 0);
  for (const limit of ["0", "201", "x"]) assert.equal((await ada.get(`/api/review/queue?limit=${limit}`)).status, 422);
});

test("a review is graded by the shared rules and counts once per attempt id", async () => {
  const ada = await signedInClient(service);
  const n = await card(ada, { type: "numeric", front: "0.3?", numericAnswer: 0.3, numericTolerance: 0.1 });
  const t = await card(ada, { type: "free_text", front: "word", freeTextAnswers: ["photosynthesis"], fuzzyMatch: true, fuzzyDistance: 2 });
  const s = await card(ada, { type: "free_text", front: "self" });
  const attemptId = randomUUID();
  const body = { mode: "scheduled", rating: 3, durationMs: 900, attemptId, response: { kind: "number", value: 0.4 } };
  const [one, two] = await Promise.all([ada.post(`/api/cards/${n.id}/reviews`, body), ada.post(`/api/cards/${n.id}/reviews`, body)]);
  assert.equal(one.status, 200, one.text);
  assert.equal(two.status, 200, two.text);
  assert.equal(one.json.review.id, two.json.review.id);
  assert.equal(one.json.correct, true);
  const again = await ok(ada.post(`/api/cards/${n.id}/reviews`, { ...body, rating: 1 }));
  assert.equal(again.review.rating, 3);
  const elsewhere = await ada.post(`/api/cards/${t.id}/reviews`, { ...body, response: { kind: "text", value: "x" } });
  assert.equal(elsewhere.status, 409);
  assert.equal(elsewhere.json.code, "conflict");
  assert.equal((await ok(review(ada, t.id, { response: { kind: "text", value: "  Photo synthesis " } }))).correct, true);
  assert.equal((await ok(review(ada, t.id, { response: { kind: "text", value: "synthesis" } }))).correct, false);
  assert.equal((await ok(review(ada, t.id, { response: { kind: "self" } }))).correct, null);
  assert.equal((await ok(review(ada, s.id, { response: { kind: "text", value: "anything" } }))).correct, null);
  const stats = await ok(ada.get("/api/flashcards/stats"));
  assert.equal(stats.reviewsTotal, 5);
  assert.equal(stats.attempts30d, 3);
  assert.equal(stats.correct30d, 2);
  assert.equal(stats.accuracy30d, 2 / 3);

  const bad = [
    [n.id, { response: { kind: "text", value: "1" } }, "response"],
    [n.id, { response: { kind: "number", value: "1" } }, "response"],
    [s.id, { response: { kind: "text", value: "x".repeat(1001) } }, "response"],
    [n.id, { rating: 5, response: { kind: "number", value: 1 } }, "rating"],
    [n.id, { durationMs: -1, response: { kind: "number", value: 1 } }, "durationMs"],
    [n.id, { durationMs: 1.5, response: { kind: "number", value: 1 } }, "durationMs"],
    [n.id, { attemptId: "nope", response: { kind: "number", value: 1 } }, "attemptId"],
    [n.id, { mode: "cram", response: { kind: "number", value: 1 } }, "mode"],
  ];
  for (const [id, b, field] of bad) {
    const r = await review(ada, id, b);
    assert.equal(r.status, 422, `${field}: ${r.text}`);
    assert.equal(r.json.errors[0].field, field);
  }
  assert.equal((await ok(ada.get("/api/flashcards/stats"))).reviewsTotal, 5);
});

test("choice and blank responses must fit the card", async () => {
  const ada = await signedInClient(service);
  const m = await card(ada, { type: "multiple_choice", front: "two", choices: [{ text: "a", isCorrect: true }, { text: "b", isCorrect: true }, { text: "c" }] });
  const other = await card(ada, { type: "multiple_choice", front: "x", choices: [{ text: "a", isCorrect: true }, { text: "b" }] });
  const [a, b] = m.choices.map((c) => c.id);
  assert.equal((await ok(review(ada, m.id, { response: { kind: "choices", choiceIds: [a] } }))).correct, false);
  assert.equal((await ok(review(ada, m.id, { response: { kind: "choices", choiceIds: [b, a] } }))).correct, true);
  assert.equal((await review(ada, m.id, { response: { kind: "choices", choiceIds: [other.choices[0].id] } })).status, 422);
  const f = await card(ada, { type: "fill_blank", front: "__ and ____", blanks: [{ answer: "salt", alternatives: ["NaCl"] }, { answer: "pepper" }] });
  assert.equal((await ok(review(ada, f.id, { response: { kind: "blanks", values: ["nacl", " Pepper"] } }))).correct, true);
  assert.equal((await review(ada, f.id, { response: { kind: "blanks", values: ["salt"] } })).status, 422);
});

test("deleting a card takes its schedule and reviews; perDay counts in the account's zone", async () => {
  const ada = await signedInClient(service);
  // Kiritimati is 14 hours ahead of UTC, so its day differs from UTC's for most of every day.
  await ok(ada.patch("/api/account", { timezone: "Pacific/Kiritimati" }));
  const c = await card(ada, { type: "true_false", front: "x", boolAnswer: true });
  await ok(review(ada, c.id, { response: { kind: "bool", value: true } }));
  const stats = await ok(ada.get("/api/flashcards/stats"));
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Pacific/Kiritimati" }).format(new Date());
  assert.equal(stats.perDay.length, 30);
  assert.equal(stats.perDay.at(-1).date, today);
  assert.deepEqual(stats.perDay.at(-1), { date: today, reviews: 1, correct: 1 });
  assert.equal(stats.reviewsToday, 1);
  assert.equal(stats.perDay.reduce((n, d) => n + d.reviews, 0), 1);
  assert.ok(stats.perDay[0].date < stats.perDay[29].date);
  await ok(ada.delete(`/api/cards/${c.id}`), 204);
  const after = await ok(ada.get("/api/flashcards/stats"));
  assert.equal(after.reviewsTotal, 0);
  assert.equal(after.cardsTotal, 0);
  assert.equal(after.accuracy30d, null);
});

test("FSRS is opt-in: switching keeps due dates and the next scheduled review rebuilds the state", async () => {
  const ada = await signedInClient(service);
  const made = {};
  for (const front of ["p", "q", "r"]) made[front] = await card(ada, { type: "true_false", front, boolAnswer: true });
  const good = (c, rating = 3) => ok(review(ada, c.id, { rating, response: { kind: "bool", value: true } }));
  // SM-2: r twice Good is 6 days away, q and p once Good are a day away.
  await good(made.r);
  await good(made.r);
  await good(made.q);
  await good(made.p);
  const order = async () => (await ok(ada.get("/api/review/queue?mode=grind"))).map((c) => c.front);
  assert.deepEqual(await order(), ["q", "p", "r"]);
  await ok(ada.patch("/api/account", { settings: { flashcards: { scheduler: "fsrs", desiredRetention: 0.9 } } }));
  // Switching moves nothing.
  assert.deepEqual(await order(), ["q", "p", "r"]);
  assert.deepEqual(await ok(ada.get("/api/review/queue")), []);
  // p's state is rebuilt from its one Good; Easy the same day is three days out under FSRS,
  // where SM-2 would have given six.
  await good(made.p, 4);
  assert.deepEqual(await order(), ["q", "p", "r"]);
  await ok(ada.patch("/api/account", { settings: { flashcards: { scheduler: "sm2" } } }));
  await good(made.q, 4);
  assert.deepEqual(await order(), ["p", "r", "q"]);
});

test("another account's ids are not found everywhere", async () => {
  const ada = await signedInClient(service);
  const eve = await signedInClient(service);
  const c = await card(ada, { type: "true_false", front: "x", boolAnswer: true, tags: ["mine"] });
  const tag = c.tags[0];
  const calls = [
    eve.get(`/api/cards/${c.id}`),
    put(eve, `/api/cards/${c.id}`, { type: "true_false", front: "y", boolAnswer: true }),
    eve.delete(`/api/cards/${c.id}`),
    eve.post(`/api/cards/${c.id}/archive`),
    eve.post(`/api/cards/${c.id}/restore`),
    review(eve, c.id, { response: { kind: "bool", value: true } }),
    eve.patch(`/api/tags/${tag.id}`, { name: "z" }),
    eve.delete(`/api/tags/${tag.id}`),
    eve.get(`/api/cards?tagId=${tag.id}`),
    eve.get(`/api/review/queue?tagId=${tag.id}`),
  ];
  for (const r of await Promise.all(calls)) assert.equal(r.status, 404, r.text);
  assert.deepEqual((await ok(eve.get("/api/cards"))).items, []);
  assert.deepEqual((await ok(eve.get("/api/tags"))).items, []);
  assert.equal((await ok(eve.get("/api/flashcards/stats"))).cardsTotal, 0);
  // Ada's card is untouched, and an attempt id of Ada's is free for Eve.
  assert.equal((await ok(ada.get(`/api/cards/${c.id}`))).front, "x");
});
