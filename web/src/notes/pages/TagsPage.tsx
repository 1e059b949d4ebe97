import { A } from "@solidjs/router";
import { TagManager, type TagSource } from "../../ui/tags/TagManager";
import { createTag, deleteTag, noteTags, updateTag } from "../data";
import { normaliseTag, tagProblem } from "../rules";
import type { NoteTag } from "../types";

const source: TagSource<NoteTag> = {
  page: (cursor, limit) => noteTags(undefined, cursor, limit),
  create: (name, color) => createTag(name, color),
  update: (tagId, change) => updateTag(tagId, change),
  remove: (tagId) => deleteTag(tagId),
  normalise: normaliseTag,
  problem: (name) => tagProblem(name),
  count: (t) => t.noteCount,
  noun: ["note", "notes"],
  label: (t) => <span class="tag-name">#{t.name}</span>,
  newName: "New tag",
  listHeading: "All tags",
  clearable: true,
};

/** The note tags: add, recolour, rename and delete. */
export function TagsPage() {
  return (
    <div class="notes-page tags-page">
      <A href="/notes">Notes</A>
      <h1>Tags</h1>
      <p>A note is drawn in the colour of its first tag in the graph view.</p>
      <TagManager source={source} />
    </div>
  );
}
