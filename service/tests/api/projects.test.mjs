import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

async function ok(p) {
  const r = await p;
  assert.ok(r.status >= 200 && r.status < 300, `${r.status}: ${r.text}`);
  return r.json;
}
const put = (client, path, body) => client.request("PUT", path, { body });
function fieldsOf(r) {
  return Object.fromEntries((r.json?.errors ?? []).map((e) => [e.field, e.message]));
}
async function project(client, name = "Launch", statuses) {
  return ok(client.post("/api/projects", statuses ? { name, statuses } : { name }));
}
async function cards(client, p, status, titles) {
  const out = [];
  for (const title of titles) out.push(await ok(client.post(`/api/projects/${p.id}/items`, { title, status })));
  return out;
}
async function columns(client, p) {
  const board = await ok(client.get(`/api/projects/${p.id}`));
  const out = Object.fromEntries(board.statuses.map((s) => [s, []]));
  for (const c of board.items) out[c.status].push(c.title);
  for (const c of board.items) assert.equal(c.position, out[c.status].indexOf(c.title), `${c.title} position`);
  return out;
}

test("projects: create with defaults or the account's, field errors, rename, list, archive, pages", async () => {
  const ada = await signedInClient(service);
  const p = await project(ada, "  Launch  ");
  assert.equal(p.name, "Launch");
  assert.deepEqual(p.statuses, ["To do", "Doing", "Done"]);
  for (const k of ["createdAt", "updatedAt", "archivedAt"]) assert.ok(k in p, k);
  await ok(ada.patch("/api/account", { settings: { projects: { defaultStatuses: ["Idea", "Built"] } } }));
  assert.deepEqual((await project(ada, "Second")).statuses, ["Idea", "Built"]);
  const cases = [
    [{ name: "" }, { name: "Give the project a name" }],
    [{ name: "x".repeat(101) }, { name: "At most 100 characters" }],
    [{ name: "A", statuses: [] }, { statuses: "At least one status is required" }],
    [{ name: "A", statuses: ["To do", " to DO "] }, { statuses: "Statuses must be unique" }],
    [{ name: "A", statuses: ["Ok", " ", "x".repeat(51)] }, { "statuses/1": "Required", "statuses/2": "At most 50 characters" }],
    [{ name: "A", statuses: Array.from({ length: 21 }, (_, i) => `S${i}`) }, { statuses: "At most 20 statuses" }],
  ];
  for (const [body, want] of cases) {
    const r = await ada.post("/api/projects", body);
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.deepEqual(fieldsOf(r), want);
  }
  assert.equal((await ok(ada.patch(`/api/projects/${p.id}`, { name: "Renamed" }))).name, "Renamed");
  assert.equal((await ada.patch(`/api/projects/${p.id}`, { name: " " })).status, 422);
  const archived = await ok(put(ada, `/api/projects/${p.id}/archived`, { archived: true }));
  assert.ok(archived.archivedAt);
  assert.deepEqual((await ok(ada.get("/api/projects"))).items.map((x) => x.name), ["Second"]);
  assert.deepEqual((await ok(ada.get("/api/projects?archived=true"))).items.map((x) => x.name), ["Renamed"]);
  assert.deepEqual((await ok(ada.get("/api/projects?includeArchived=true&q=REN"))).items.map((x) => x.name), ["Renamed"]);
  assert.deepEqual((await ok(ada.get("/api/projects?q=%25"))).items, []);
  await ok(put(ada, `/api/projects/${p.id}/archived`, { archived: false }));
  for (let i = 0; i < 3; i++) await project(ada, `P${i}`);
  const first = await ok(ada.get("/api/projects?limit=3"));
  const second = await ok(ada.get(`/api/projects?limit=3&cursor=${encodeURIComponent(first.nextCursor)}`));
  assert.deepEqual([...first.items, ...second.items].map((x) => x.name), ["Renamed", "Second", "P0", "P1", "P2"]);
  assert.equal(second.nextCursor, null);
});

test("projects: a move past an archived project lands where it was dropped; archived keep their order", async () => {
  const ada = await signedInClient(service);
  const [a, b, c, d] = [await project(ada, "A"), await project(ada, "B"), await project(ada, "C"), await project(ada, "D")];
  await ok(put(ada, `/api/projects/${b.id}/archived`, { archived: true }));
  // Visible list A, C, D: drag D to index 1 (between A and C, past the hidden B).
  await ok(ada.post(`/api/projects/${d.id}/move`, { index: 1 }));
  assert.deepEqual((await ok(ada.get("/api/projects"))).items.map((x) => x.name), ["A", "D", "C"]);
  await ok(ada.post(`/api/projects/${a.id}/move`, { index: 99 }));
  assert.deepEqual((await ok(ada.get("/api/projects"))).items.map((x) => x.name), ["D", "C", "A"]);
  assert.deepEqual((await ok(ada.get("/api/projects?includeArchived=true"))).items.map((x) => x.name), ["D", "B", "C", "A"]);
  assert.deepEqual(fieldsOf(await ada.post(`/api/projects/${c.id}/move`, { index: -1 })), { index: "At least 0" });
  assert.equal((await ada.post(`/api/projects/${b.id}/move`, { index: 0 })).status, 409);
});

test("cards: create, field errors, update with merged dates, board order, get, delete", async () => {
  const ada = await signedInClient(service);
  const p = await project(ada);
  const [a] = await cards(ada, p, undefined, ["A"]);
  assert.equal(a.status, "To do");
  assert.equal(a.position, 0);
  await cards(ada, p, "Doing", ["B", "C"]);
  const full = await ok(ada.post(`/api/projects/${p.id}/items`, {
    title: " D ", details: "**bold**", status: "Done", startAt: "2026-03-01T10:00:00Z", dueAt: "2026-03-02T10:00:00Z",
  }));
  assert.equal(full.title, "D");
  assert.equal(full.startAt, "2026-03-01T10:00:00.000Z");
  const cases = [
    [{ title: "" }, { title: "Required" }],
    [{ title: "x".repeat(101), details: "y".repeat(10001) }, { title: "At most 100 characters", details: "At most 10,000 characters" }],
    [{ title: "T", status: "Nope" }, { status: "Choose one of the project's columns" }],
    [{ title: "T", startAt: "2026-03-03T00:00:00Z", dueAt: "2026-03-02T00:00:00Z" }, { startAt: "Must not be after the due date." }],
    [{ title: "T", dueAt: "soon" }, { dueAt: "Choose a valid date and time" }],
  ];
  for (const [body, want] of cases) {
    const r = await ada.post(`/api/projects/${p.id}/items`, body);
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.deepEqual(fieldsOf(r), want);
  }
  // The merged card is checked: a start after the stored due date is refused.
  assert.deepEqual(fieldsOf(await ada.patch(`/api/project-items/${full.id}`, { startAt: "2026-03-05T00:00:00Z" })),
    { startAt: "Must not be after the due date." });
  const cleared = await ok(ada.patch(`/api/project-items/${full.id}`, { dueAt: null, title: "D2" }));
  assert.equal(cleared.dueAt, null);
  assert.equal(cleared.title, "D2");
  assert.equal((await ok(ada.get(`/api/project-items/${full.id}`))).details, "**bold**");
  assert.deepEqual(await columns(ada, p), { "To do": ["A"], Doing: ["B", "C"], Done: ["D2"] });
  const [b] = (await ok(ada.get(`/api/projects/${p.id}`))).items.filter((c) => c.title === "B");
  assert.equal((await ada.delete(`/api/project-items/${b.id}`)).status, 204);
  assert.deepEqual(await columns(ada, p), { "To do": ["A"], Doing: ["C"], Done: ["D2"] });
  assert.equal((await ada.get(`/api/project-items/${b.id}`)).status, 404);
});

test("reorder: moves apply in one transaction as the client computes them; positions renumbered", async () => {
  const ada = await signedInClient(service);
  const p = await project(ada);
  const [, , c] = await cards(ada, p, "Doing", ["X", "Y", "C"]);
  const [a] = await cards(ada, p, "Done", ["A", "B"]);
  // The last card of Doing to the top of Done: one move.
  await ok(ada.post(`/api/projects/${p.id}/items/move`, { moves: [{ itemId: c.id, status: "Done", index: 0 }] }));
  assert.deepEqual(await columns(ada, p), { "To do": [], Doing: ["X", "Y"], Done: ["C", "A", "B"] });
  // Past the end means last; several moves in order.
  await ok(ada.post(`/api/projects/${p.id}/items/move`, {
    moves: [{ itemId: a.id, status: "To do", index: 5 }, { itemId: c.id, status: "To do", index: 0 }],
  }));
  assert.deepEqual(await columns(ada, p), { "To do": ["C", "A"], Doing: ["X", "Y"], Done: ["B"] });
  // A bad move refuses the whole request: nothing applied.
  const bad = await ada.post(`/api/projects/${p.id}/items/move`, {
    moves: [{ itemId: a.id, status: "Done", index: 0 }, { itemId: c.id, status: "Nope", index: 0 }],
  });
  assert.equal(bad.status, 422);
  assert.deepEqual(fieldsOf(bad), { "moves/1/status": "Not a column" });
  assert.deepEqual(fieldsOf(await ada.post(`/api/projects/${p.id}/items/move`, { moves: [{ itemId: a.id, status: "Done", index: -2 }] })),
    { "moves/0/index": "Enter a whole number of at least 0" });
  assert.deepEqual(await columns(ada, p), { "To do": ["C", "A"], Doing: ["X", "Y"], Done: ["B"] });
  // Move card: the same with one move.
  await ok(ada.post(`/api/project-items/${a.id}/move`, { status: "Doing", index: 1 }));
  assert.deepEqual(await columns(ada, p), { "To do": ["C"], Doing: ["X", "A", "Y"], Done: ["B"] });
  // A card of another project is not found, and nothing moves.
  const other = await project(ada, "Other");
  const [o] = await cards(ada, other, "To do", ["O"]);
  const r = await ada.post(`/api/projects/${p.id}/items/move`, { moves: [{ itemId: a.id, status: "Done", index: 0 }, { itemId: o.id, status: "Done", index: 0 }] });
  assert.equal(r.status, 404);
  assert.deepEqual(await columns(ada, p), { "To do": ["C"], Doing: ["X", "A", "Y"], Done: ["B"] });
});

test("set columns: renames incl. a swap, targets, removal with and without cards, archived ones follow", async () => {
  const ada = await signedInClient(service);
  const p = await project(ada, "Cols", ["To do", "Doing", "Review", "Done"]);
  await cards(ada, p, "To do", ["T1"]);
  await cards(ada, p, "Doing", ["D1", "D2"]);
  const [r1] = await cards(ada, p, "Review", ["R1", "R2", "R3"]);
  await ok(put(ada, `/api/project-items/${r1.id}/archived`, { archived: true }));
  const setCols = (body) => put(ada, `/api/projects/${p.id}/statuses`, body);
  // A removed column holding cards without a target: conflict naming it.
  const refused = await setCols({ statuses: ["To do", "Doing", "Done"], renames: {} });
  assert.equal(refused.status, 409);
  assert.match(refused.json.detail, /Review/);
  assert.deepEqual(fieldsOf(await setCols({ statuses: ["To do", "Done"], renames: { Review: "Elsewhere" } })), { renames: "“Elsewhere” is not one of the new columns" });
  assert.deepEqual(fieldsOf(await setCols({ statuses: [], renames: {} })), { statuses: "At least one status is required" });
  // Review removed into Done while Doing becomes In progress.
  const changed = await ok(setCols({ statuses: ["To do", "In progress", "Done"], renames: { Doing: "In progress", Review: "Done" } }));
  assert.deepEqual(changed.statuses, ["To do", "In progress", "Done"]);
  assert.deepEqual(await columns(ada, p), { "To do": ["T1"], "In progress": ["D1", "D2"], Done: ["R2", "R3"] });
  // A swap of two names: the cards follow their column.
  await ok(setCols({ statuses: ["In progress", "To do", "Done"], renames: { "To do": "In progress", "In progress": "To do" } }));
  assert.deepEqual(await columns(ada, p), { "In progress": ["T1"], "To do": ["D1", "D2"], Done: ["R2", "R3"] });
  // The archived card moved with Review, and restores to the end of Done.
  assert.equal((await ok(ada.get(`/api/project-items/${r1.id}`))).status, "Done");
  const restored = await ok(put(ada, `/api/project-items/${r1.id}/archived`, { archived: false }));
  assert.equal(restored.status, "Done");
  assert.deepEqual((await columns(ada, p)).Done, ["R2", "R3", "R1"]);
  // An empty column goes without a target; an archived card of a removed column goes to the first.
  const [d1] = (await ok(ada.get(`/api/projects/${p.id}`))).items.filter((c) => c.title === "D1");
  await ok(put(ada, `/api/project-items/${d1.id}/archived`, { archived: true }));
  await ok(ada.post(`/api/projects/${p.id}/items/move`, { moves: [{ itemId: (await ok(ada.get(`/api/projects/${p.id}`))).items.find((c) => c.title === "D2").id, status: "Done", index: 0 }] }));
  await ok(setCols({ statuses: ["In progress", "Done"], renames: {} }));
  assert.equal((await ok(ada.get(`/api/project-items/${d1.id}`))).status, "In progress");
  await ok(put(ada, `/api/project-items/${d1.id}/archived`, { archived: false }));
  assert.deepEqual(await columns(ada, p), { "In progress": ["T1", "D1"], Done: ["D2", "R2", "R3", "R1"] });
});

test("archive column answers its ids in order; restores go to the end; archived cards page latest first", async () => {
  const ada = await signedInClient(service);
  const p = await project(ada);
  const made = await cards(ada, p, "Done", ["A", "B", "C"]);
  await cards(ada, p, "Doing", ["K"]);
  const r = await ok(ada.post(`/api/projects/${p.id}/archive-column`, { status: "Done" }));
  assert.equal(r.archived, 3);
  assert.deepEqual(r.itemIds, made.map((c) => c.id));
  assert.deepEqual(await columns(ada, p), { "To do": [], Doing: ["K"], Done: [] });
  assert.deepEqual(fieldsOf(await ada.post(`/api/projects/${p.id}/archive-column`, { status: "Nope" })), { status: "Not a column" });
  const page = await ok(ada.get(`/api/projects/${p.id}/archived-items?limit=2`));
  assert.equal(page.items.length, 2);
  const rest = await ok(ada.get(`/api/projects/${p.id}/archived-items?limit=2&cursor=${encodeURIComponent(page.nextCursor)}`));
  assert.equal(rest.items.length, 1);
  await cards(ada, p, "Done", ["N"]);
  for (const id of r.itemIds) await ok(put(ada, `/api/project-items/${id}/archived`, { archived: false }));
  assert.deepEqual((await columns(ada, p)).Done, ["N", "A", "B", "C"]);
});

test("time: the project's metric is made on first use; one requestId saves once; deletions keep the time", async () => {
  const ada = await signedInClient(service);
  const p = await project(ada, "Thesis");
  const [card] = await cards(ada, p, "To do", ["Write"]);
  const cases = [
    [{}, { seconds: "Required" }],
    [{ seconds: 0 }, { seconds: "Enter a whole number of seconds from 1 to 604800" }],
    [{ seconds: 604801 }, { seconds: "Enter a whole number of seconds from 1 to 604800" }],
    [{ seconds: 1.5 }, { seconds: "Enter a whole number" }],
  ];
  for (const [body, want] of cases) assert.deepEqual(fieldsOf(await ada.post(`/api/projects/${p.id}/time`, body)), want);
  const first = await ada.post(`/api/projects/${p.id}/time`, { seconds: 600, projectItemId: card.id, requestId: "run-1" });
  assert.equal(first.status, 201, first.text);
  const again = await ada.post(`/api/projects/${p.id}/time`, { seconds: 900, projectItemId: card.id, requestId: "run-1", note: "more" });
  assert.equal(again.status, 200, again.text);
  assert.equal(again.json.id, first.json.id);
  await ok(ada.post(`/api/projects/${p.id}/time`, { seconds: 300 }));
  const board = await ok(ada.get(`/api/projects/${p.id}`));
  assert.equal(board.timeMetric.name, "Thesis time");
  assert.equal(board.trackedSeconds, 1200);
  assert.equal(board.weekSeconds, 1200);
  assert.equal(board.items[0].trackedSeconds, 900);
  const logs = await ok(ada.get(`/api/metrics/${board.timeMetric.id}/logs`));
  assert.equal(logs.items.length, 2);
  const metric = await ok(ada.get(`/api/metrics/${board.timeMetric.id}`));
  assert.equal(metric.projectId, p.id);
  assert.deepEqual(metric.project, { id: p.id, name: "Thesis" });
  const linked = logs.items.find((e) => e.id === first.json.id);
  assert.deepEqual(linked.projectItem, { id: card.id, title: "Write" });
  // Another project's card is not found.
  const other = await project(ada, "Other");
  assert.equal((await ada.post(`/api/projects/${other.id}/time`, { seconds: 5, projectItemId: card.id })).status, 404);
  // Deleting the card keeps the time on the project.
  await ok(ada.delete(`/api/project-items/${card.id}`));
  const after = await ok(ada.get(`/api/projects/${p.id}`));
  assert.equal(after.trackedSeconds, 1200);
  // Deleting the project keeps the metric and every entry, unlinked.
  assert.equal((await ada.delete(`/api/projects/${p.id}`)).status, 204);
  assert.equal((await ada.get(`/api/projects/${p.id}`)).status, 404);
  const kept = await ok(ada.get(`/api/metrics/${board.timeMetric.id}/logs`));
  assert.equal(kept.items.length, 2);
  assert.equal((await ok(ada.get(`/api/metrics/${board.timeMetric.id}`))).projectId, null);
});

test("access: another account's projects, cards and ids answer not_found", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const p = await project(ada);
  const [card] = await cards(ada, p, "To do", ["Mine"]);
  const bp = await project(bob, "Bob's");
  const [bc] = await cards(bob, bp, "To do", ["Bob card"]);
  const calls = [
    () => bob.get(`/api/projects/${p.id}`),
    () => bob.patch(`/api/projects/${p.id}`, { name: "x" }),
    () => bob.delete(`/api/projects/${p.id}`),
    () => put(bob, `/api/projects/${p.id}/archived`, { archived: true }),
    () => bob.post(`/api/projects/${p.id}/move`, { index: 0 }),
    () => put(bob, `/api/projects/${p.id}/statuses`, { statuses: ["A"], renames: {} }),
    () => bob.get(`/api/projects/${p.id}/archived-items`),
    () => bob.post(`/api/projects/${p.id}/archive-column`, { status: "To do" }),
    () => bob.post(`/api/projects/${p.id}/items`, { title: "x" }),
    () => bob.post(`/api/projects/${p.id}/time`, { seconds: 5 }),
    () => bob.post(`/api/projects/${bp.id}/time`, { seconds: 5, projectItemId: card.id }),
    () => bob.post(`/api/projects/${bp.id}/items/move`, { moves: [{ itemId: bc.id, status: "To do", index: 0 }, { itemId: card.id, status: "To do", index: 0 }] }),
    () => bob.get(`/api/project-items/${card.id}`),
    () => bob.patch(`/api/project-items/${card.id}`, { title: "x" }),
    () => bob.delete(`/api/project-items/${card.id}`),
    () => bob.post(`/api/project-items/${card.id}/move`, { status: "Done", index: 0 }),
    () => put(bob, `/api/project-items/${card.id}/archived`, { archived: true }),
  ];
  for (const call of calls) assert.equal((await call()).status, 404, call.toString());
  assert.deepEqual(await columns(ada, p), { "To do": ["Mine"], Doing: [], Done: [] });
  assert.equal((await ok(ada.get(`/api/project-items/${card.id}`))).title, "Mine");
});

test("metric link: entries on the time metric name their card; a project goal counts only its time; unlinked lists", async () => {
  const ada = await signedInClient(service);
  const p = await project(ada, "Site");
  const [card] = await cards(ada, p, "To do", ["Header"]);
  const entry = await ok(ada.post(`/api/projects/${p.id}/time`, { seconds: 1800, projectItemId: card.id }));
  const metricId = entry.metricId;
  // A direct log on the time metric takes one of the project's cards, no other.
  const logged = await ok(ada.post(`/api/metrics/${metricId}/logs`, { value: 60, projectItemId: card.id }));
  assert.equal(logged.projectId, p.id);
  assert.deepEqual(logged.projectItem, { id: card.id, title: "Header" });
  const other = await project(ada, "Other");
  const [foreign] = await cards(ada, other, "To do", ["Elsewhere"]);
  assert.equal((await ada.post(`/api/metrics/${metricId}/logs`, { value: 60, projectItemId: foreign.id })).status, 404);
  const cleared = await ok(ada.patch(`/api/metrics/${metricId}/logs/${logged.id}`, { projectItemId: null }));
  assert.equal(cleared.projectItemId, null);
  // A goal on the metric limited to the project; its subject names the project.
  const today = new Date().toISOString().slice(0, 10);
  const goal = await ok(ada.post("/api/goals", { source: "metric", metricId, projectId: p.id, measure: "sum", targetMin: 3600, period: "week", startsOn: today }));
  assert.deepEqual(goal.project, { id: p.id, name: "Site" });
  assert.deepEqual((await ok(ada.get(`/api/goals?projectId=${p.id}`))).items.map((g) => g.id), [goal.id]);
  assert.deepEqual((await ok(ada.get(`/api/goals/subjects?projectId=${p.id}`))).project, { id: p.id, name: "Site" });
  const board = await ok(ada.get(`/api/projects/${p.id}`));
  assert.equal(board.timeGoal.id, goal.id);
  // Unlinking through the metric, and the unlinked filter.
  const plain = await ok(ada.post("/api/metrics", { name: "Reading", unitId: "00000000-0000-4000-8000-000000000002" }));
  const unlinked = await ok(ada.get("/api/metrics?unlinked=true&unitKind=duration"));
  assert.deepEqual(unlinked.items.map((m) => m.id), [plain.id]);
  assert.equal((await ok(ada.patch(`/api/metrics/${metricId}`, { projectId: null }))).projectId, null);
  assert.equal((await ok(ada.patch(`/api/metrics/${plain.id}`, { projectId: p.id }))).project.name, "Site");
  const bob = await signedInClient(service);
  const bp = await project(bob, "Bob");
  assert.equal((await ada.patch(`/api/metrics/${plain.id}`, { projectId: bp.id })).status, 404);
});

test("a project's schedule names it, and loses the link when the project is deleted", async () => {
  const ada = await signedInClient(service);
  const p = await project(ada, "Garden");
  const schedule = await ok(ada.post("/api/schedules", {
    kind: "project", projectId: p.id, freq: "week", interval: 1, byWeekday: [1], byMonthday: [], timeOfDay: null, endsOn: null, startsOn: "2026-01-05",
  }));
  assert.equal(schedule.projectId, p.id);
  const bob = await signedInClient(service);
  assert.equal((await bob.post("/api/schedules", { kind: "project", projectId: p.id, freq: "week", interval: 1, byWeekday: [1], byMonthday: [], timeOfDay: null, endsOn: null, startsOn: "2026-01-05" })).status, 404);
  await ok(ada.delete(`/api/projects/${p.id}`));
  const kept = await ok(ada.get(`/api/schedules/${schedule.id}`));
  assert.equal(kept.projectId, null);
});
