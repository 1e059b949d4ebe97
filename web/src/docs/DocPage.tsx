import { useNavigate } from "@solidjs/router";
import { Show, createMemo } from "solid-js";
import { MarkdownPreview } from "../markdown";
import { registerAreaCommands } from "./areaCommands";
import { helpPage } from "./library";
import { liveBindings } from "./liveBindings";
import { fillPlaceholders } from "./placeholders";

/** One help page with the user's own keys filled in; an unknown slug says so. */
export function DocPage(props: { slug: string }) {
  registerAreaCommands();
  const navigate = useNavigate();
  const page = createMemo(() => helpPage(props.slug));
  const source = createMemo(() => {
    const p = page();
    return p ? fillPlaceholders(p.body, liveBindings()) : "";
  });
  // Links between pages stay inside the app.
  const onClick = (e: MouseEvent) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey) return;
    const a = (e.target as Element).closest?.("a[href]");
    const href = a?.getAttribute("href");
    if (!href || !href.startsWith("/") || href.startsWith("//")) return;
    e.preventDefault();
    navigate(href);
  };
  return (
    <Show
      when={page()}
      fallback={
        <article class="docs-missing">
          <h1>Doc not found</h1>
          <p>Pick one from the list.</p>
        </article>
      }
    >
      <article class="docs-article" onClick={onClick}>
        <MarkdownPreview source={source()} compact={false} />
      </article>
    </Show>
  );
}
