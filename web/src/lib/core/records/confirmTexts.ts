import { counted } from "./nouns";

/** The texts of one confirmation dialog. */
export interface ConfirmTexts {
  title: string;
  body?: string;
  confirm: string;
  cancel: string;
  danger: boolean;
}

const PERMANENT = "This can't be undone.";

function body(extra: string | undefined, permanent: boolean): string | undefined {
  const parts = [extra, permanent ? PERMANENT : undefined].filter(Boolean);
  return parts.length ? parts.join(" ") : undefined;
}

/** Deleting one record, named or not. */
export function deleteOneTexts(o: {
  kind?: string;
  name?: string;
  extra?: string;
  permanent?: boolean;
}): ConfirmTexts {
  const title =
    o.name !== undefined
      ? o.kind
        ? `Delete the ${o.kind} "${o.name}"?`
        : `Delete "${o.name}"?`
      : `Delete this ${o.kind ?? "item"}?`;
  return {
    title,
    body: body(o.extra, o.permanent ?? false),
    confirm: o.kind ? `Delete ${o.kind}` : "Delete",
    cancel: o.kind ? `Keep ${o.kind}` : "Keep it",
    danger: true,
  };
}

/** Deleting several records of one kind. */
export function deleteManyTexts(o: {
  count: number;
  kind: string;
  kinds?: string;
  extra?: string;
  permanent?: boolean;
}): ConfirmTexts {
  const kinds = o.kinds ?? `${o.kind}s`;
  return {
    title: o.count === 1 ? `Delete this ${o.kind}?` : `Delete ${o.count} ${kinds}?`,
    body: body(o.extra, o.permanent ?? false),
    confirm: `Delete ${counted(o.count, o.kind, kinds)}`,
    cancel: "Keep them",
    danger: true,
  };
}

/** Emptying a trash: what is given as counted nouns, such as "3 files" and "1 folder". */
export function emptyTrashTexts(what: string[]): ConfirmTexts {
  return {
    title: `Delete ${what.join(" and ")} in the trash?`,
    body: PERMANENT,
    confirm: "Empty trash",
    cancel: "Keep them",
    danger: true,
  };
}

export const leaveTexts: ConfirmTexts = {
  title: "Leave this page?",
  body: "Your changes are not saved.",
  confirm: "Leave without saving",
  cancel: "Stay",
  danger: true,
};
