-- Sign-in limits shared by every service process on one database: one row per
-- limited key (taken first, so that concurrent checks of one key queue up) and
-- one row per counted event inside the window.
CREATE TABLE limit_keys (
  key TEXT PRIMARY KEY,
  touched_at TEXT NOT NULL
);
CREATE TABLE limit_events (
  key TEXT NOT NULL REFERENCES limit_keys(key) ON DELETE CASCADE,
  at TEXT NOT NULL
);
CREATE INDEX limit_events_key ON limit_events(key, at);

-- A note's own tag assignments and mentions are found by the note, not by
-- scanning every row of its account.
DROP INDEX note_tag_assignments_account;
CREATE INDEX note_tag_assignments_note ON note_tag_assignments(account_id, note_id, position);
CREATE INDEX note_links_source ON note_links(account_id, source_id);

-- The full-text index again, now with prefix indexes for two and three
-- characters, so that a short prefix no longer walks the vocabulary.
DROP TRIGGER notes_fts_insert;
DROP TRIGGER notes_fts_delete;
DROP TRIGGER notes_fts_update;
DROP TABLE notes_fts;
CREATE VIRTUAL TABLE notes_fts USING fts5(
  title, aliases, body, content='notes', content_rowid='seq',
  tokenize='unicode61 remove_diacritics 2', prefix='2 3');
INSERT INTO notes_fts(notes_fts) VALUES ('rebuild');
CREATE TRIGGER notes_fts_insert AFTER INSERT ON notes BEGIN
  INSERT INTO notes_fts(rowid, title, aliases, body) VALUES (new.seq, new.title, new.aliases, new.body);
END;
CREATE TRIGGER notes_fts_delete AFTER DELETE ON notes BEGIN
  INSERT INTO notes_fts(notes_fts, rowid, title, aliases, body)
    VALUES ('delete', old.seq, old.title, old.aliases, old.body);
END;
CREATE TRIGGER notes_fts_update AFTER UPDATE OF title, aliases, body ON notes BEGIN
  INSERT INTO notes_fts(notes_fts, rowid, title, aliases, body)
    VALUES ('delete', old.seq, old.title, old.aliases, old.body);
  INSERT INTO notes_fts(rowid, title, aliases, body) VALUES (new.seq, new.title, new.aliases, new.body);
END;
