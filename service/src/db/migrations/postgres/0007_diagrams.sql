-- Diagrams: one row per drawing, its scene kept byte for byte as the client
-- sent it. name_key is the lower-cased name the list searches. version rises
-- with every accepted save of the scene; a save names the version it was
-- based on and is refused when another save came first.
CREATE TABLE diagrams (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  scene TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT
);
CREATE INDEX diagrams_live ON diagrams(account_id, updated_at COLLATE "C" DESC, id COLLATE "C" DESC) WHERE deleted_at IS NULL;
CREATE INDEX diagrams_trash ON diagrams(account_id, deleted_at COLLATE "C" DESC, id COLLATE "C" DESC) WHERE deleted_at IS NOT NULL;
