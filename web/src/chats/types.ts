/** The chat records as the service answers them. */

export interface ChatSettings {
  cost: "cheap" | "fair" | "expensive";
  speed: "fast" | "normal" | "slow";
  style: "creative" | "general" | "technical";
}

export interface ChatSummary {
  id: string;
  title: string;
  filed: boolean;
  folderId: string | null;
  position: number;
  updatedAt: string;
}

export type StoredPart =
  | { type: "text"; text: string }
  | { toolCallId: string; toolName: string; input: unknown; output: unknown; isError: boolean };

export interface Message {
  id: string;
  parentId: string | null;
  role: "user" | "assistant";
  status: "streaming" | "complete" | "error" | "cancelled";
  error: string | null;
  parts: StoredPart[];
  files: { id: string; name: string; contentType: string; size: number }[];
  preferred: boolean;
}

export interface ChatDetail extends ChatSummary {
  settings: ChatSettings;
  activeLeafId: string | null;
  messages: Message[];
}

export interface DeleteRequest {
  confirmationId: string;
  summary: string;
  status: "awaiting_confirmation" | "deleted" | "cancelled" | "failed" | "expired";
  error?: string;
}

export interface ChatFolder {
  id: string;
  name: string;
  parentId: string | null;
  position: number;
}
