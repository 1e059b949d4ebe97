-- Schedules and the exceptions of their occurrences. An occurrence is keyed
-- by the day its rule gives (original_date); completions, skips and moves
-- hang off that key, one of each per schedule and day. A schedule keeps the
-- week start it was made with (week_start_day), so that "every other week"
-- never shifts when the account's week start changes.
CREATE TABLE schedules (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  kind TEXT NOT NULL,
  metric_id TEXT,
  project_id TEXT,
  plan_id TEXT,
  tag_id TEXT,
  note_folder_id TEXT,
  recipe_id TEXT,
  meal_id TEXT,
  servings REAL,
  freq TEXT NOT NULL,
  every INTEGER NOT NULL DEFAULT 1,
  by_weekday TEXT NOT NULL DEFAULT '',
  by_monthday TEXT NOT NULL DEFAULT '',
  time_of_day TEXT,
  starts_on TEXT NOT NULL,
  ends_on TEXT,
  week_start_day INTEGER NOT NULL DEFAULT 1,
  archived_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX schedules_span ON schedules(account_id, starts_on);
CREATE INDEX schedules_name ON schedules(account_id, name_key, id);

CREATE TABLE schedule_completions (
  schedule_id TEXT NOT NULL REFERENCES schedules(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  original_date TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (schedule_id, original_date)
);
CREATE INDEX schedule_completions_day ON schedule_completions(account_id, original_date);

CREATE TABLE schedule_skips (
  schedule_id TEXT NOT NULL REFERENCES schedules(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  original_date TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (schedule_id, original_date)
);
CREATE INDEX schedule_skips_day ON schedule_skips(account_id, original_date);

CREATE TABLE schedule_moves (
  schedule_id TEXT NOT NULL REFERENCES schedules(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  original_date TEXT NOT NULL,
  new_date TEXT NOT NULL,
  time_of_day TEXT,
  created_at TEXT NOT NULL,
  PRIMARY KEY (schedule_id, original_date)
);
CREATE INDEX schedule_moves_day ON schedule_moves(account_id, original_date);
CREATE INDEX schedule_moves_new_day ON schedule_moves(account_id, new_date);
