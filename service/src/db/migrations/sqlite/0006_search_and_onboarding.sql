-- One search index over every kind of record but notes (which keep their own
-- index of titles, aliases and bodies). An area's store writes an entry while
-- its record is live and removes it when the record goes to the trash or is
-- deleted. search_text is the folded words of title and subtitle, written by
-- the service; the FTS5 table follows it through triggers.
CREATE TABLE search_entries (
  seq INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  record_id TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  subtitle TEXT,
  parent_id TEXT,
  search_text TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL,
  UNIQUE (account_id, kind, record_id)
);
CREATE VIRTUAL TABLE search_entries_fts USING fts5(
  search_text, content='search_entries', content_rowid='seq',
  tokenize='unicode61 remove_diacritics 2');
CREATE TRIGGER search_entries_fts_insert AFTER INSERT ON search_entries BEGIN
  INSERT INTO search_entries_fts(rowid, search_text) VALUES (new.seq, new.search_text);
END;
CREATE TRIGGER search_entries_fts_delete AFTER DELETE ON search_entries BEGIN
  INSERT INTO search_entries_fts(search_entries_fts, rowid, search_text)
    VALUES ('delete', old.seq, old.search_text);
END;
CREATE TRIGGER search_entries_fts_update AFTER UPDATE OF search_text ON search_entries BEGIN
  INSERT INTO search_entries_fts(search_entries_fts, rowid, search_text)
    VALUES ('delete', old.seq, old.search_text);
  INSERT INTO search_entries_fts(rowid, search_text) VALUES (new.seq, new.search_text);
END;

-- When the account last committed its onboarding answers; NULL until then.
ALTER TABLE accounts ADD COLUMN onboarded_at TEXT;
