import { createEffect, onCleanup } from "solid-js";
import { enhance, handleClicks, revealTarget, type EnhanceOptions, type OpenHow } from "./enhance";
import { render } from "./render";
import type { TitleMap } from "./titles";
import "./markdown.css";

/**
 * A note's markdown shown read-only: safe HTML, then math, diagrams and uploaded images filled
 * in place, mention and anchor clicks handled, and the target heading or block revealed.
 */
export function MarkdownPreview(props: {
  source: string;
  titles?: TitleMap;
  openLink?: (path: string, how: OpenHow, target?: string) => void;
  fileUrl?: EnhanceOptions["fileUrl"];
  /** A heading text or slug, or `^blockid`. */
  target?: string;
  compact?: boolean;
}) {
  let root!: HTMLDivElement;
  createEffect(() => {
    root.innerHTML = render(props.source, { titles: props.titles });
    const target = props.target;
    void enhance(root, { fileUrl: props.fileUrl }).then(() => {
      if (target) revealTarget(root, target);
    });
  });
  createEffect(() => {
    const off = handleClicks(root, { openLink: (...a) => props.openLink?.(...a) });
    onCleanup(off);
  });
  return (
    <div ref={root} class={props.compact ? "markdown markdown-compact" : "notes-body markdown"} />
  );
}
