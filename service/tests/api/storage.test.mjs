import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { startService, signedInClient, storage } from "./support.mjs";

// When the database drops the service's idle connections, the service
// reconnects without failing the requests that find them broken.
test("dropped database connections are replaced transparently", { skip: storage !== "postgres" }, async () => {
  const service = await startService();
  try {
    const ada = await signedInClient(service);
    assert.equal((await ada.get("/api/account")).status, 200);
    const database = /--database (\S+)/.exec(service.args.join(" "))[1];
    const name = new URL(database).pathname.slice(1);
    execFileSync("psql", [process.env.QV_PG_ADMIN_URL, "-q", "-c",
      `SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '${name}'`], { stdio: "pipe" });
    for (let i = 0; i < 12; i++) assert.equal((await ada.get("/api/account")).status, 200, `request ${i}`);
    assert.equal((await ada.patch("/api/account", { name: "Still here" })).json.account.name, "Still here");
  } finally {
    await service.stop();
  }
});
