import { query } from "../lib/core/cache";
import { searchApi } from "./api";

export const keys = { all: "search:all" } as const;

/** The service's hits over every kind for the trimmed text; blank text asks nothing. */
export const searchAll = query(async (text: string) => {
  const q = text.trim();
  if (q === "") return [];
  return searchApi.all({ query: { q, limit: 20 } });
}, keys.all);
