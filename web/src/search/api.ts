import { typed } from "../lib/core/api/operations";
import type { SearchHit } from "./types";

export const searchApi = {
  all: typed<never, SearchHit[]>("GET /api/search"),
};
