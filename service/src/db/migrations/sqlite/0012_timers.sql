-- Timer presets of an account. A preset's metric link is cleared when the metric goes;
-- the request id that makes a timer's save land once is on metric entries (0011).
CREATE TABLE timer_presets (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  kind TEXT NOT NULL,
  countdown_seconds INTEGER,
  focus_seconds INTEGER,
  short_break_seconds INTEGER,
  long_break_seconds INTEGER,
  rounds INTEGER,
  metric_id TEXT REFERENCES metrics(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX timer_presets_account ON timer_presets(account_id, created_at, id);

