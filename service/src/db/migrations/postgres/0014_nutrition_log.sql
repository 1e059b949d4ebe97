-- Foods: the account's own (account_id set) and the shared food data
-- (account_id NULL, read-only, replaced when the shipped version changes).
-- Nutrients, portions and `other` are JSON texts; `per100g` NULL means the
-- food has no numbers yet.
CREATE TABLE nutrition_foods (
  seq BIGSERIAL PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  account_id TEXT REFERENCES accounts(id) ON DELETE CASCADE,
  source TEXT NOT NULL,
  source_id TEXT,
  name TEXT NOT NULL,
  brand TEXT,
  category TEXT,
  per100g TEXT,
  portions TEXT NOT NULL DEFAULT '[]',
  density_g_per_ml DOUBLE PRECISION,
  barcode TEXT,
  attribution TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX nutrition_foods_account ON nutrition_foods(account_id, name, id);
CREATE INDEX nutrition_foods_barcode ON nutrition_foods(barcode);
ALTER TABLE nutrition_foods ADD COLUMN search tsvector GENERATED ALWAYS AS
  (to_tsvector('simple', name || ' ' || COALESCE(brand, ''))) STORED;
CREATE INDEX nutrition_foods_search ON nutrition_foods USING GIN (search);

-- Which version of each shipped data set is loaded.
CREATE TABLE nutrition_data_versions (
  name TEXT PRIMARY KEY,
  version TEXT NOT NULL,
  loaded_at TEXT NOT NULL
);

CREATE TABLE nutrition_meals (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  default_time TEXT,
  position BIGINT NOT NULL,
  hidden BIGINT NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX nutrition_meals_account ON nutrition_meals(account_id, position);

-- Log entries keep what they were counted from: the per-100 g numbers, the
-- density and portions of the food at logging, so a change of amount never
-- reads the food as it is now. `deleted_at` marks a removal that can still be
-- undone (for a day).
CREATE TABLE nutrition_entries (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  date TEXT NOT NULL,
  meal_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  name TEXT,
  food_id TEXT,
  amount DOUBLE PRECISION,
  unit TEXT,
  portion_id TEXT,
  grams DOUBLE PRECISION,
  per100g TEXT,
  density_g_per_ml DOUBLE PRECISION,
  portions TEXT,
  nutrition TEXT NOT NULL,
  untracked BIGINT NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  deleted_at TEXT
);
CREATE INDEX nutrition_entries_day ON nutrition_entries(account_id, date, created_at);
CREATE INDEX nutrition_entries_recent ON nutrition_entries(account_id, created_at);
CREATE INDEX nutrition_entries_food ON nutrition_entries(account_id, food_id);
