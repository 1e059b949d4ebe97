import type { SortDirection, SortField } from "./types";

/** The explorer's orderings: the "Sort by" choices and the sortable column headings. */

export interface SortState {
  sort: SortField;
  direction: SortDirection;
}

export interface SortOption extends SortState {
  value: string;
  label: string;
}

export const sortOptions: readonly SortOption[] = [
  { value: "name-asc", label: "Name (A to Z)", sort: "name", direction: "asc" },
  { value: "name-desc", label: "Name (Z to A)", sort: "name", direction: "desc" },
  { value: "updated_at-desc", label: "Newest first", sort: "updated_at", direction: "desc" },
  { value: "updated_at-asc", label: "Oldest first", sort: "updated_at", direction: "asc" },
  { value: "size-desc", label: "Largest first", sort: "size", direction: "desc" },
  { value: "size-asc", label: "Smallest first", sort: "size", direction: "asc" },
];

export const defaultSort: SortState = { sort: "name", direction: "asc" };

/** The choice of the selector that stands for an ordering. */
export function sortOptionOf(s: SortState): SortOption {
  return (
    sortOptions.find((o) => o.sort === s.sort && o.direction === s.direction) ?? sortOptions[0]!
  );
}

/** The ordering a choice of the selector stands for; unknown values give the default. */
export function sortStateOf(value: string): SortState {
  const o = sortOptions.find((x) => x.value === value) ?? sortOptions[0]!;
  return { sort: o.sort, direction: o.direction };
}

/** Clicking a heading: another column sorts ascending, the active one flips. */
export function afterHeadingClick(current: SortState, field: SortField): SortState {
  if (current.sort !== field) return { sort: field, direction: "asc" };
  return { sort: field, direction: current.direction === "asc" ? "desc" : "asc" };
}

/** The heading's sort state for assistive technology. */
export function ariaSortOf(
  current: SortState,
  field: SortField,
): "ascending" | "descending" | "none" {
  if (current.sort !== field) return "none";
  return current.direction === "asc" ? "ascending" : "descending";
}

/** The arrow the active heading shows. */
export function sortArrowOf(current: SortState, field: SortField): string {
  if (current.sort !== field) return "";
  return current.direction === "asc" ? "↑" : "↓";
}
