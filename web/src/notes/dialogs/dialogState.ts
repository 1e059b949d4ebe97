import { createSignal } from "solid-js";

/** Which notes dialog is open: the quick switcher or the note search. */
const [open, setOpen] = createSignal<"switcher" | "search" | undefined>();

export const notesDialog = open;
export const openSwitcher = () => setOpen("switcher");
export const openNoteSearch = () => setOpen("search");
export const closeNotesDialog = () => setOpen(undefined);
