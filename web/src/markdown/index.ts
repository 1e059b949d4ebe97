/** The note markdown dialect: scanners shared by the editor and the renderer, and the renderer. */
export { render, renderInline, type RenderOptions } from "./render";
export {
  enhance,
  handleClicks,
  revealTarget,
  openHowOf,
  type EnhanceOptions,
  type OpenHow,
} from "./enhance";
export { MarkdownPreview } from "./Preview";
export type { TitleMap, TitleEntry, MentionState } from "./titles";
export * from "./mentions";
export { slugOf, headings, type Heading } from "./headings";
export { blockIds, blockPreview, planBlockLink, newBlockId } from "./blocks";
export { classifyTarget, scanLinks, pasteAsLink, type LinkTarget, type LinkSpan } from "./links";
export { imageSource, imageAlt, FILE_IMAGE_PREFIX } from "./images";
export { calloutHeader, calloutType, CALLOUT_TYPES, type CalloutType } from "./callouts";
export { mathSpans, literalRegions } from "./math";
export { codeRegions, fencedBlocks } from "./code";
