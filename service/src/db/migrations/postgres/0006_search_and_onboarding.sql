-- One search index over every kind of record but notes (which keep their own
-- index of titles, aliases and bodies). An area's store writes an entry while
-- its record is live and removes it when the record goes to the trash or is
-- deleted. search_text is the folded words of title and subtitle, written by
-- the service; the tsvector follows it.
CREATE TABLE search_entries (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  record_id TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  subtitle TEXT,
  parent_id TEXT,
  search_text TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL,
  search tsvector GENERATED ALWAYS AS (to_tsvector('simple', search_text)) STORED,
  PRIMARY KEY (account_id, kind, record_id)
);
CREATE INDEX search_entries_search ON search_entries USING GIN (search);

-- When the account last committed its onboarding answers; NULL until then.
ALTER TABLE accounts ADD COLUMN onboarded_at TEXT;
