-- Account exports: one row per requested archive. A pending row is work for
-- the export runner, which claims it by setting claimed_until (a lease it
-- renews while writing); a lease that lapses (the process stopped) makes the
-- row claimable again, so a job survives a restart. An account has at most
-- one pending export (the partial unique index). A ready export's archive
-- lives in the object store under object_key until expires_at; deleting the
-- row (a newer export, expiry, the account's deletion) queues the bytes.
CREATE TABLE exports (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('pending', 'ready', 'failed')),
  progress REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  claimed_until TEXT,
  finished_at TEXT,
  object_key TEXT UNIQUE,
  size INTEGER,
  file_count INTEGER,
  expires_at TEXT,
  error TEXT
);
CREATE UNIQUE INDEX exports_one_pending ON exports(account_id) WHERE status = 'pending';
CREATE INDEX exports_account ON exports(account_id, created_at);
CREATE INDEX exports_pending ON exports(created_at) WHERE status = 'pending';
CREATE TRIGGER exports_queue_object_deletion AFTER DELETE ON exports
WHEN OLD.object_key IS NOT NULL
BEGIN
  INSERT OR IGNORE INTO object_deletions (object_key, queued_at)
  VALUES (OLD.object_key, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));
END;

-- Feedback threads. A thread outlives its author (account_id becomes NULL:
-- "deleted account"). user_seen_at is the author's read mark, staff_seen_at
-- the one mark the staff share; last_author_at and last_staff_at are the
-- newest entries from each side, so unread counts need no scan of replies.
CREATE TABLE feedback (
  id TEXT PRIMARY KEY,
  account_id TEXT REFERENCES accounts(id) ON DELETE SET NULL,
  category TEXT NOT NULL CHECK (category IN ('bug', 'feature_idea', 'general', 'poll_item')),
  app TEXT NOT NULL DEFAULT '',
  message TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'new' CHECK (status IN ('new', 'reviewed', 'archived')),
  poll_item_id TEXT,
  reply_count INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  last_author_at TEXT NOT NULL,
  last_staff_at TEXT,
  user_seen_at TEXT,
  staff_seen_at TEXT
);
CREATE INDEX feedback_account ON feedback(account_id, created_at);
CREATE INDEX feedback_inbox ON feedback(created_at);

CREATE TABLE feedback_replies (
  id TEXT PRIMARY KEY,
  feedback_id TEXT NOT NULL REFERENCES feedback(id) ON DELETE CASCADE,
  account_id TEXT REFERENCES accounts(id) ON DELETE SET NULL,
  from_admin INTEGER NOT NULL,
  message TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX feedback_replies_thread ON feedback_replies(feedback_id, created_at);
