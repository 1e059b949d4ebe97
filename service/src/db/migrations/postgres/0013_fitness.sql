-- Fitness. Library exercises have no account and ids derived from their
-- stable slug (`source_id`), so plans keep them across installs; the library
-- is replaced as a whole when the compiled-in version is newer. An account's
-- own exercises and plans are deleted softly (`deleted_at`): they leave lists
-- and searches, while the workouts and goals that name them keep showing them.
-- Set logs are copies made when a workout starts: editing a plan never
-- rewrites a workout.
CREATE TABLE exercise_library (
  id INTEGER PRIMARY KEY,
  version BIGINT NOT NULL
);

CREATE TABLE exercises (
  id TEXT PRIMARY KEY,
  account_id TEXT REFERENCES accounts(id) ON DELETE CASCADE,
  source_id TEXT,
  name TEXT NOT NULL,
  name_lower TEXT NOT NULL,
  measure TEXT NOT NULL,
  category TEXT,
  target TEXT,
  muscle_group TEXT,
  equipment TEXT,
  secondary_muscles TEXT NOT NULL DEFAULT '[]',
  instructions TEXT NOT NULL DEFAULT '[]',
  image_url TEXT,
  gif_url TEXT,
  media_attribution TEXT,
  search_text TEXT NOT NULL DEFAULT '',
  deleted_at TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX exercises_account ON exercises(account_id, name_lower);

CREATE TABLE exercise_options (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (account_id, kind, name)
);

CREATE TABLE workout_plans (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  name_lower TEXT NOT NULL,
  notes TEXT NOT NULL DEFAULT '',
  deleted_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX workout_plans_account ON workout_plans(account_id, created_at);

CREATE TABLE plan_exercises (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  plan_id TEXT NOT NULL REFERENCES workout_plans(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  exercise_id TEXT NOT NULL REFERENCES exercises(id)
);
CREATE INDEX plan_exercises_plan ON plan_exercises(plan_id, position);

CREATE TABLE plan_sets (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  plan_exercise_id TEXT NOT NULL REFERENCES plan_exercises(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  repetitions BIGINT,
  duration_seconds BIGINT,
  weight_kg DOUBLE PRECISION,
  rest_seconds BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX plan_sets_exercise ON plan_sets(plan_exercise_id, position);

CREATE TABLE workouts (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  plan_id TEXT REFERENCES workout_plans(id),
  name TEXT NOT NULL,
  notes TEXT NOT NULL DEFAULT '',
  started_at TEXT NOT NULL,
  finished_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX workouts_account ON workouts(account_id, started_at, id);

CREATE TABLE workout_exercises (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  workout_id TEXT NOT NULL REFERENCES workouts(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  exercise_id TEXT NOT NULL REFERENCES exercises(id)
);
CREATE INDEX workout_exercises_workout ON workout_exercises(workout_id, position);

CREATE TABLE set_logs (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  workout_id TEXT NOT NULL REFERENCES workouts(id) ON DELETE CASCADE,
  workout_exercise_id TEXT NOT NULL REFERENCES workout_exercises(id) ON DELETE CASCADE,
  exercise_id TEXT NOT NULL REFERENCES exercises(id),
  set_number BIGINT NOT NULL,
  target_repetitions BIGINT,
  target_duration_seconds BIGINT,
  target_weight_kg DOUBLE PRECISION,
  rest_seconds BIGINT NOT NULL DEFAULT 0,
  repetitions BIGINT,
  duration_seconds BIGINT,
  weight_kg DOUBLE PRECISION,
  completed INTEGER NOT NULL DEFAULT 0,
  completed_at TEXT
);
CREATE INDEX set_logs_workout ON set_logs(workout_id, workout_exercise_id, set_number);
CREATE INDEX set_logs_exercise ON set_logs(account_id, exercise_id, completed_at);
