-- Notes, their folders and tags, the mentions between notes, and the
-- full-text index. Siblings may not share a name (case-insensitive keys);
-- untitled notes never clash. Trashed records keep their place and the batch
-- they were trashed with, so that a folder comes back with its contents.
CREATE TABLE note_folders (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  parent_id TEXT REFERENCES note_folders(id) ON DELETE SET NULL,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT,
  trash_batch TEXT,
  trash_root INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX note_folders_parent ON note_folders(account_id, parent_id);
CREATE INDEX note_folders_batch ON note_folders(account_id, trash_batch);
CREATE UNIQUE INDEX note_folders_sibling_name
  ON note_folders(account_id, COALESCE(parent_id, ''), name_key) WHERE deleted_at IS NULL;

-- search is the full-text document, written by the service from the title
-- (weight A), the aliases (B) and the body (D).
CREATE TABLE notes (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  folder_id TEXT REFERENCES note_folders(id) ON DELETE SET NULL,
  title TEXT NOT NULL DEFAULT '',
  title_key TEXT NOT NULL DEFAULT '',
  aliases TEXT NOT NULL DEFAULT '[]',
  body TEXT NOT NULL DEFAULT '',
  version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT,
  trash_batch TEXT,
  trash_root INTEGER NOT NULL DEFAULT 0,
  search tsvector NOT NULL DEFAULT ''::tsvector
);
CREATE INDEX notes_folder ON notes(account_id, folder_id);
CREATE INDEX notes_batch ON notes(account_id, trash_batch);
CREATE UNIQUE INDEX notes_sibling_title
  ON notes(account_id, COALESCE(folder_id, ''), title_key) WHERE deleted_at IS NULL AND title_key <> '';
CREATE INDEX notes_search ON notes USING GIN (search);

CREATE TABLE note_tags (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  color TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (account_id, name)
);

CREATE TABLE note_tag_assignments (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  note_id TEXT NOT NULL REFERENCES notes(id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES note_tags(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (note_id, tag_id)
);
CREATE INDEX note_tag_assignments_tag ON note_tag_assignments(tag_id);
CREATE INDEX note_tag_assignments_account ON note_tag_assignments(account_id);

-- One row per mention in a body, in text order; the target may be missing.
CREATE TABLE note_links (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  source_id TEXT NOT NULL REFERENCES notes(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  target_id TEXT NOT NULL,
  heading TEXT,
  block_id TEXT,
  alias TEXT,
  start_offset INTEGER NOT NULL,
  PRIMARY KEY (source_id, position)
);
CREATE INDEX note_links_target ON note_links(account_id, target_id);

-- Every account has a "Templates" folder, made with the account.
CREATE FUNCTION note_templates_folder() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO note_folders (id, account_id, parent_id, name, name_key, created_at, updated_at)
  VALUES (gen_random_uuid()::text, NEW.id, NULL, 'Templates', 'templates', NEW.created_at, NEW.created_at);
  RETURN NEW;
END
$$;
CREATE TRIGGER accounts_templates_folder AFTER INSERT ON accounts
  FOR EACH ROW EXECUTE FUNCTION note_templates_folder();
INSERT INTO note_folders (id, account_id, parent_id, name, name_key, created_at, updated_at)
SELECT gen_random_uuid()::text, id, NULL, 'Templates', 'templates', created_at, created_at
FROM accounts;
