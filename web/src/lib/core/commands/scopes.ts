import type { ScopeDefinition } from "./types";

/** The scopes every area's commands belong to. Areas may register further scopes. */
export const builtInScopes: readonly ScopeDefinition[] = [
  { id: "app", title: "Everywhere", kind: "app" },
  { id: "notes", title: "Notes", kind: "module" },
  { id: "diagrams", title: "Diagram", kind: "module" },
  { id: "diagrams.canvas", title: "Diagram canvas", kind: "region", parent: "diagrams" },
  {
    id: "diagrams.text",
    title: "Diagram text box",
    kind: "region",
    text: true,
    barrier: true,
    parent: "diagrams.canvas",
  },
  { id: "files.list", title: "Files list", kind: "region" },
  { id: "flashcards.review", title: "Flashcard review", kind: "module" },
  { id: "flashcards.review.answer", title: "Flashcard answer", kind: "region" },
  { id: "graph.share", title: "Graph sharing", kind: "module" },
  { id: "editor.text", title: "Text editor", kind: "region", text: true },
  { id: "notes.editor", title: "Note editor", kind: "region", text: true, parent: "editor.text" },
  {
    id: "notes.table.cell",
    title: "Table cell",
    kind: "region",
    text: true,
    barrier: true,
    parent: "notes.editor",
  },
  { id: "chats.composer", title: "Message box", kind: "region", text: true, parent: "editor.text" },
];
