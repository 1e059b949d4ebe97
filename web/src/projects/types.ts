/** A project: a board of cards moving left to right through its statuses. */
export interface Project {
  id: string;
  position: number;
  name: string;
  statuses: string[];
  archivedAt: string | null;
  createdAt: string;
  updatedAt: string;
}

/** A card (project item). */
export interface Card {
  id: string;
  projectId: string;
  title: string;
  details: string;
  status: string;
  position: number;
  startAt: string | null;
  dueAt: string | null;
  archivedAt: string | null;
  createdAt: string;
  updatedAt: string;
  /** On the board: the seconds tracked on this card. */
  trackedSeconds?: number;
}

export interface Board extends Project {
  items: Card[];
  timeMetric: { id: string; name: string } | null;
  timeGoal: { id: string; name: string } | null;
  trackedSeconds: number;
  weekSeconds: number;
}

export interface Move {
  itemId: string;
  status: string;
  index: number;
}

export interface CardInput {
  title?: string;
  details?: string;
  status?: string;
  startAt?: string | null;
  dueAt?: string | null;
}
