-- Chats with the assistant. A chat is a tree of messages: parent_id links a
-- message to the one it answers or follows; siblings (same parent) are the
-- versions of one step, in creation order (seq). active_leaf_id is the end of
-- the path the user looks at. Filed chats sit in the Saved tree under
-- folder_id (NULL: its top level), ordered with their sibling folders by
-- position; unfiled chats are the Recents. Trashing sets deleted_at.
CREATE TABLE chat_folders (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  parent_id TEXT REFERENCES chat_folders(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX chat_folders_parent ON chat_folders(account_id, parent_id, position);

CREATE TABLE chats (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  title TEXT NOT NULL DEFAULT '',
  settings TEXT NOT NULL DEFAULT '{}',
  active_leaf_id TEXT,
  filed INTEGER NOT NULL DEFAULT 0,
  folder_id TEXT REFERENCES chat_folders(id) ON DELETE SET NULL,
  position INTEGER NOT NULL DEFAULT 0,
  message_count INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT
);
CREATE INDEX chats_recent ON chats(account_id, filed, updated_at, id);
CREATE INDEX chats_trash ON chats(account_id, deleted_at, id);

-- parts is the message's list of stored parts as JSON.
CREATE TABLE chat_messages (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  chat_id TEXT NOT NULL REFERENCES chats(id) ON DELETE CASCADE,
  parent_id TEXT,
  seq INTEGER NOT NULL,
  role TEXT NOT NULL,
  status TEXT NOT NULL,
  error TEXT,
  parts TEXT NOT NULL DEFAULT '[]',
  preferred INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX chat_messages_chat ON chat_messages(chat_id, seq);
CREATE INDEX chat_messages_status ON chat_messages(status);

CREATE TABLE chat_message_files (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  message_id TEXT NOT NULL REFERENCES chat_messages(id) ON DELETE CASCADE,
  file_id TEXT NOT NULL REFERENCES files(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (message_id, file_id)
);
CREATE INDEX chat_message_files_file ON chat_message_files(account_id, file_id);

-- One reply being written per chat, claimed here so that several service
-- processes share the limits; heartbeat_at moves while its writer lives.
CREATE TABLE chat_runs (
  chat_id TEXT PRIMARY KEY REFERENCES chats(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  message_id TEXT NOT NULL,
  stop_requested INTEGER NOT NULL DEFAULT 0,
  started_at TEXT NOT NULL,
  heartbeat_at TEXT NOT NULL
);
CREATE INDEX chat_runs_account ON chat_runs(account_id);

-- An assistant's request to delete an item, carried out only once the user
-- confirms it. item_updated_at is the item's version when it was asked.
CREATE TABLE chat_delete_requests (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  chat_id TEXT NOT NULL REFERENCES chats(id) ON DELETE CASCADE,
  message_id TEXT NOT NULL,
  tool_call_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  item_id TEXT NOT NULL,
  item_updated_at TEXT,
  summary TEXT NOT NULL,
  status TEXT NOT NULL,
  error TEXT,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL
);
