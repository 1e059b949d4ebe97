-- Projects and their cards. Positions order each account's projects and,
-- within one project and status, its cards (0..n-1 among the unarchived
-- cards of a column). Statuses are a JSON array of the column names in board
-- order. A project's tracked time is kept as entries of its time metric
-- (metrics.project_id); entries name the project and card they were spent
-- on. Those links are plain columns, not foreign keys: deleting a card or a
-- project clears them so the time stays with the metric. `request_id` makes a
-- repeated save of the same time update its entry instead of adding another.
CREATE TABLE projects (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  name TEXT NOT NULL,
  statuses TEXT NOT NULL,
  archived_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX projects_account ON projects(account_id, position);

CREATE TABLE project_items (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  details TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL,
  position BIGINT NOT NULL,
  start_at TEXT,
  due_at TEXT,
  archived_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX project_items_board ON project_items(project_id, status, position);
CREATE INDEX project_items_account ON project_items(account_id);

ALTER TABLE metrics ADD COLUMN project_id TEXT;
CREATE INDEX metrics_project ON metrics(project_id);
ALTER TABLE metric_entries ADD COLUMN project_id TEXT;
ALTER TABLE metric_entries ADD COLUMN project_item_id TEXT;
ALTER TABLE metric_entries ADD COLUMN request_id TEXT;
CREATE INDEX metric_entries_project ON metric_entries(project_id, project_item_id);
CREATE UNIQUE INDEX metric_entries_request ON metric_entries(account_id, request_id);
