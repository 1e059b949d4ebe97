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
