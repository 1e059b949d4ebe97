-- Flashcards, their tags, each card's schedule and the review log.
-- Choices and blanks travel with their card as JSON lists; numbers (answers,
-- ease, intervals, memory state) are kept as their shortest round-trip text.
-- front_key and back_key are the lower-cased texts the search matches.
CREATE TABLE cards (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  front TEXT NOT NULL,
  back TEXT NOT NULL DEFAULT '',
  front_key TEXT NOT NULL,
  back_key TEXT NOT NULL,
  bool_answer INTEGER,
  numeric_answer TEXT,
  numeric_tolerance TEXT NOT NULL DEFAULT '0',
  free_text_answers TEXT NOT NULL DEFAULT '[]',
  fuzzy_match INTEGER NOT NULL DEFAULT 0,
  fuzzy_distance INTEGER NOT NULL DEFAULT 1,
  choices TEXT NOT NULL DEFAULT '[]',
  blanks TEXT NOT NULL DEFAULT '[]',
  archived_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX cards_account_created ON cards(account_id, created_at, id);

CREATE TABLE card_tags (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  color TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (account_id, name_key)
);

CREATE TABLE card_tag_links (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  card_id TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES card_tags(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (card_id, tag_id)
);
CREATE INDEX card_tag_links_tag ON card_tag_links(tag_id, card_id);

-- A card has a schedule once it has had a scheduled review; before that it
-- is new. stability and difficulty are the FSRS memory state, kept only
-- while the card's algorithm is "fsrs".
CREATE TABLE card_schedules (
  card_id TEXT PRIMARY KEY REFERENCES cards(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  algorithm TEXT NOT NULL,
  due_at TEXT NOT NULL,
  interval_days TEXT NOT NULL,
  ease TEXT NOT NULL,
  repetitions INTEGER NOT NULL,
  lapses INTEGER NOT NULL,
  last_reviewed_at TEXT,
  times_seen INTEGER NOT NULL DEFAULT 0,
  times_attempted INTEGER NOT NULL DEFAULT 0,
  times_correct INTEGER NOT NULL DEFAULT 0,
  stability TEXT,
  difficulty TEXT
);
CREATE INDEX card_schedules_due ON card_schedules(account_id, due_at, card_id);

-- One row per rating; attempt_id makes a retried send count once.
CREATE TABLE card_reviews (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  card_id TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
  attempt_id TEXT NOT NULL,
  mode TEXT NOT NULL,
  rating INTEGER NOT NULL,
  correct INTEGER,
  duration_ms INTEGER,
  response TEXT NOT NULL,
  reviewed_at TEXT NOT NULL,
  UNIQUE (account_id, attempt_id)
);
-- Covers the statistics: counts per minute read the index alone.
CREATE INDEX card_reviews_reviewed ON card_reviews(account_id, reviewed_at, correct, mode);
CREATE INDEX card_reviews_card ON card_reviews(card_id, reviewed_at);
