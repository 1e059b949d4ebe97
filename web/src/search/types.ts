/** One hit of GET /api/search. */
export interface SearchHit {
  kind: string;
  id: string;
  title: string;
  subtitle?: string;
  parentId?: string;
  /** Notes: U+0001 opens and U+0002 closes a matched run. */
  snippet?: string;
  /** Notes: where the text matched ("title", "alias" or "body"). */
  matchedIn?: string;
}

/** How the palette shows and opens the hits of one kind. */
export interface HitKind {
  kind: string;
  label: string;
  /** An icon name of the navigation's icon set. */
  icon: string;
  destination: (hit: SearchHit) => string;
}
