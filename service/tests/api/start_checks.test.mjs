// A service refuses to start on a data folder it cannot trust, and says why.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, writeFileSync, rmSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startService, storage } from "./support.mjs";

const serviceBin = process.env.QV_SERVICE_BIN;

function startIn(dataDir, extra = []) {
  try {
    execFileSync(serviceBin, ["--listen", "127.0.0.1:0", "--data-dir", dataDir, ...extra], { stdio: "pipe", timeout: 20000 });
    return { code: 0, stderr: "" };
  } catch (e) {
    return { code: e.status, stderr: String(e.stderr) };
  }
}

test("a damaged, empty or foreign SQLite file, or a folder for the key, is refused with a reason", { skip: storage !== "sqlite" }, async () => {
  const cases = [
    ["an empty file", (dir) => writeFileSync(join(dir, "quorvantis.db"), ""), /is empty \(0 bytes\)/],
    ["not a database", (dir) => writeFileSync(join(dir, "quorvantis.db"), "x".repeat(5000)), /cannot be read as a database|is damaged/],
    ["another program's tables", (dir) => execFileSync("sqlite3", [join(dir, "quorvantis.db"), "CREATE TABLE t(x); INSERT INTO t VALUES (1);"]), /holds tables of something else/],
    ["a key that is a folder", (dir) => mkdirSync(join(dir, "secret.key")), /secret key file .* is a folder/],
  ];
  for (const [name, prepare, message] of cases) {
    const dir = mkdtempSync(join(tmpdir(), "qv-start-"));
    try {
      prepare(dir);
      const before = name === "an empty file" ? "" : null;
      const { code, stderr } = startIn(dir);
      assert.equal(code, 1, name);
      assert.match(stderr, message, name);
      if (before !== null) assert.equal(readFileSync(join(dir, "quorvantis.db"), "utf8"), before, "left as it was");
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
});

test("a database set up by a newer version is refused", async () => {
  const own = mkdtempSync(join(tmpdir(), "qv-start-"));
  const service = await startService([], { dataDir: own });
  const database = service.args[service.args.indexOf("--database") + 1];
  await service.stop();
  if (storage === "sqlite") {
    execFileSync("sqlite3", [database.slice(7), "INSERT INTO schema_migrations VALUES (9999, 'future', '2030-01-01T00:00:00.000Z');"]);
  } else {
    execFileSync("psql", [database, "-q", "-c", "INSERT INTO schema_migrations VALUES (9999, 'future', '2030-01-01T00:00:00.000Z')"]);
  }
  const dir = mkdtempSync(join(tmpdir(), "qv-start-"));
  try {
    const { code, stderr } = startIn(dir, ["--database", database]);
    assert.equal(code, 1);
    assert.match(stderr, /set up by a newer version of Quorvantis \(schema step 9999/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
    rmSync(own, { recursive: true, force: true });
  }
});
