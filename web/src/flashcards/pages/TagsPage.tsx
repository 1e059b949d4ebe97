import { A } from "@solidjs/router";
import { TagManager, type TagSource } from "../../ui/tags/TagManager";
import { createTag, deleteTag, tagPage, updateTag } from "../data";
import type { CardTag } from "../types";

const source: TagSource<CardTag> = {
  page: (cursor, limit) => tagPage(undefined, cursor, limit),
  create: (name, color) => createTag(name, color),
  update: (tagId, change) => updateTag(tagId, change),
  remove: (tagId) => deleteTag(tagId),
  normalise: (name) => name.trim(),
  problem: (name) =>
    name === "" ? "Required" : [...name].length > 50 ? "Must be at most 50 characters" : undefined,
  count: (t) => t.cardCount ?? 0,
  noun: ["card", "cards"],
  label: (t) => (
    <span class="fc-chip" style={t.color ? { "--chip": t.color } : undefined}>
      {t.name}
    </span>
  ),
  newName: "New tag name",
};

/** The card tags: add, recolour, rename and delete. */
export function TagsPage() {
  return (
    <div class="page fc-page tags-page">
      <A class="back-link" href="/flashcards">
        Flashcards
      </A>
      <h1>Tags</h1>
      <p class="lead">
        Tags group cards so you can filter the library and review one topic at a time. A tag's color
        shows wherever the tag does.
      </p>
      <TagManager source={source} />
    </div>
  );
}
