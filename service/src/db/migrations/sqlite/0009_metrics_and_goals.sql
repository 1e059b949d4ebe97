-- Metrics and goals. Units convert linearly to their kind's base unit
-- (value x factor + offset_base); built-in units have no account and fixed
-- ids. Entries keep the instant only: the day an entry falls on is found at
-- read time in the account's zone, so a zone change re-buckets old entries.
-- Goal targets are in the metric's own unit. Positions order each account's
-- metrics and goals.
CREATE TABLE units (
  id TEXT PRIMARY KEY,
  account_id TEXT REFERENCES accounts(id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  symbol TEXT NOT NULL,
  kind TEXT NOT NULL,
  factor REAL NOT NULL DEFAULT 1,
  offset_base REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX units_account ON units(account_id, code);

CREATE TABLE metrics (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  unit_id TEXT NOT NULL REFERENCES units(id),
  allow_multiple INTEGER NOT NULL,
  daily_agg TEXT NOT NULL,
  statement TEXT,
  archived_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX metrics_account ON metrics(account_id, position);

CREATE TABLE metric_entries (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  metric_id TEXT NOT NULL REFERENCES metrics(id) ON DELETE CASCADE,
  occurred_at TEXT NOT NULL,
  value REAL NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX metric_entries_metric ON metric_entries(metric_id, occurred_at, id);

CREATE TABLE goals (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  name TEXT NOT NULL,
  notes TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL,
  metric_id TEXT REFERENCES metrics(id) ON DELETE CASCADE,
  project_id TEXT,
  tag_id TEXT,
  plan_id TEXT,
  exercise_id TEXT,
  row_min_weight_kg REAL,
  row_min_reps INTEGER,
  nutrient_key TEXT,
  measure TEXT NOT NULL,
  target_min REAL,
  target_max REAL,
  period TEXT,
  period_every INTEGER NOT NULL DEFAULT 1,
  starts_on TEXT NOT NULL,
  ends_on TEXT,
  archived_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX goals_account ON goals(account_id, position);
CREATE INDEX goals_metric ON goals(metric_id);

INSERT INTO units (id, account_id, code, name, symbol, kind, factor, offset_base, created_at) VALUES
  ('00000000-0000-4000-8000-000000000001', NULL, 's', 'Seconds', 's', 'duration', 1, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000002', NULL, 'min', 'Minutes', 'min', 'duration', 60, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000003', NULL, 'h', 'Hours', 'h', 'duration', 3600, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000004', NULL, 'g', 'Grams', 'g', 'weight', 0.001, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000005', NULL, 'kg', 'Kilograms', 'kg', 'weight', 1, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000006', NULL, 'lb', 'Pounds', 'lb', 'weight', 0.45359237, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000007', NULL, 'm', 'Metres', 'm', 'distance', 1, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000008', NULL, 'km', 'Kilometres', 'km', 'distance', 1000, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000009', NULL, 'mi', 'Miles', 'mi', 'distance', 1609.344, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000010', NULL, 'ml', 'Millilitres', 'ml', 'volume', 1, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000011', NULL, 'l', 'Litres', 'l', 'volume', 1000, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000012', NULL, 'kcal', 'Kilocalories', 'kcal', 'energy', 1, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000013', NULL, 'kJ', 'Kilojoules', 'kJ', 'energy', 0.2390057361, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000014', NULL, '%', 'Percent', '%', 'percent', 0.01, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000015', NULL, 'yes-no', 'Yes / no', '', 'boolean', 1, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000016', NULL, 'count', 'Count', '', 'scalar', 1, 0, '2026-01-01T00:00:00.000Z'),
  ('00000000-0000-4000-8000-000000000017', NULL, 'agreement', 'Agreement', '', 'likert', 1, 0, '2026-01-01T00:00:00.000Z');
