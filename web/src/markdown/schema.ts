import { defaultSchema, type Options as Schema } from "rehype-sanitize";
import { BLOCK_ID, UUID } from "./mentions";

/**
 * The conservative default safe list, plus exactly the elements, classes and attributes the
 * renderer emits. `width` and `height` are allowed on images only; image sources are `https`.
 */

const CALLOUT_CLASS = /^callout(-[a-z]+)?$/;
const blockId: [string, RegExp] = ["dataBlockId", BLOCK_ID];
const noteId: [string, RegExp] = ["dataNoteId", UUID];
const BLOCK_TAGS = [
  "p",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "li",
  "ul",
  "ol",
  "blockquote",
  "pre",
  "table",
  "div",
  "details",
];

function withBlockId(tag: string): Schema["attributes"] {
  const current = defaultSchema.attributes?.[tag] ?? [];
  return { [tag]: [...current, blockId] };
}

const starAttributes = (defaultSchema.attributes?.["*"] ?? []).filter(
  (a) => !["width", "height", "name"].includes(typeof a === "string" ? a : a[0]),
);

export const renderSchema: Schema = {
  ...defaultSchema,
  clobberPrefix: "",
  tagNames: [...(defaultSchema.tagNames ?? []), "u", "mark", "details", "summary"],
  protocols: { ...defaultSchema.protocols, src: ["https"] },
  attributes: {
    ...defaultSchema.attributes,
    ...Object.assign({}, ...BLOCK_TAGS.map(withBlockId)),
    "*": starAttributes,
    a: [
      ...(defaultSchema.attributes?.a ?? []).filter(
        (a) => typeof a === "string" || a[0] !== "className",
      ),
      ["className", "mention", "mention-trashed", "data-footnote-backref"],
      noteId,
      "title",
      "ariaLabel",
    ],
    span: [
      ["className", "mention", "mention-missing", "mention-pending", "math", "math-inline"],
      noteId,
      "title",
      "ariaLabel",
    ],
    div: [
      ...(defaultSchema.attributes?.div ?? []),
      ["className", "math", "math-display", CALLOUT_CLASS],
      ["dataCallout", /^[a-z]+$/],
      blockId,
    ],
    details: [["className", CALLOUT_CLASS], ["dataCallout", /^[a-z]+$/], "open", blockId],
    summary: [...(defaultSchema.attributes?.summary ?? []), ["className", "callout-title"]],
    mark: [["className", "hl", /^hl-(red|orange|yellow|green|blue|purple)$/]],
    img: [
      ...(defaultSchema.attributes?.img ?? []),
      ["width", /^\d{1,4}$/],
      ["height", /^\d{1,4}$/],
      ["loading", "lazy"],
      ["referrerPolicy", "no-referrer"],
      ["decoding", "async"],
      ["dataFileId", UUID],
    ],
    li: [...(defaultSchema.attributes?.li ?? []), "value", blockId],
  },
};
