import type { HitKind } from "../types";

const note: HitKind = {
  kind: "note",
  label: "Note",
  icon: "notes",
  destination: (hit) => `/notes/${encodeURIComponent(hit.id)}`,
};
export default note;
