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
