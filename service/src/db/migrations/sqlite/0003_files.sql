-- Files and their folders. A file's bytes live in the object store under
-- object_key (made by the service, never from the name); completed_at stays
-- NULL until the upload is confirmed. Trashing sets deleted_at on the item
-- and on everything inside it, and trashed_with to the id of the item the
-- user trashed, so that item restores or purges the whole subtree at once.
-- sort_name is the name with ASCII letters in lower case; names are compared
-- byte by byte.
CREATE TABLE file_folders (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  parent_id TEXT REFERENCES file_folders(id) ON DELETE SET NULL,
  name TEXT NOT NULL,
  sort_name TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT,
  trashed_with TEXT
);
CREATE INDEX file_folders_parent ON file_folders(account_id, parent_id);
CREATE INDEX file_folders_trashed_with ON file_folders(account_id, trashed_with);

CREATE TABLE files (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  folder_id TEXT REFERENCES file_folders(id) ON DELETE SET NULL,
  name TEXT NOT NULL,
  sort_name TEXT NOT NULL,
  content_type TEXT NOT NULL DEFAULT '',
  size INTEGER NOT NULL,
  object_key TEXT NOT NULL UNIQUE,
  completed_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT,
  trashed_with TEXT
);
CREATE INDEX files_folder ON files(account_id, folder_id);
CREATE INDEX files_trashed_with ON files(account_id, trashed_with);
CREATE INDEX files_pending ON files(created_at) WHERE completed_at IS NULL;

-- Objects whose file records are gone, however they went (purge, empty
-- trash, an abandoned upload, the account's deletion): the service deletes
-- their bytes from the store and then the row, retrying until the store
-- confirms.
CREATE TABLE object_deletions (
  object_key TEXT PRIMARY KEY,
  queued_at TEXT NOT NULL
);
CREATE TRIGGER files_queue_object_deletion AFTER DELETE ON files
BEGIN
  INSERT OR IGNORE INTO object_deletions (object_key, queued_at)
  VALUES (OLD.object_key, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));
END;
