import {
  For,
  Match,
  Show,
  Switch,
  createEffect,
  createMemo,
  createSignal,
  onCleanup,
} from "solid-js";
import { render, renderInline } from "../markdown";
import { lineBlocks, type LineBlock } from "./lines";
import { withReferencePaths } from "./references";
import "../markdown/markdown.css";

/** A complete text part: full markdown, references as links to their items' pages. */
export function MarkdownText(props: { text: string }) {
  return <div class="markdown chats-markdown" innerHTML={render(withReferencePaths(props.text))} />;
}

/** The pause between one chunk appearing and the next. */
const CHUNK_STEP_MS = 90;

/**
 * Text still being written, through the light line renderer. New chunks appear one after
 * another, each at least 90 ms after the previous one; a caret follows the text.
 */
export function StreamingText(props: { text: string; streaming: boolean }) {
  const blocks = createMemo(() => lineBlocks(withReferencePaths(props.text), props.streaming));
  const total = () => blocks().reduce((n, b) => n + ("chunks" in b ? b.chunks.length : 1), 0);
  const [shown, setShown] = createSignal(0);
  let timer: ReturnType<typeof setTimeout> | undefined;
  createEffect(() => {
    if (shown() >= total() || timer) return;
    timer = setTimeout(() => {
      timer = undefined;
      setShown((n) => n + 1);
    }, CHUNK_STEP_MS);
  });
  onCleanup(() => clearTimeout(timer));
  // Chunk positions in reading order, so each knows whether its turn has come.
  const starts = createMemo(() => {
    let at = 0;
    return blocks().map((b) => {
      const start = at;
      at += "chunks" in b ? b.chunks.length : 1;
      return start;
    });
  });
  const Chunks = (p: { block: Extract<LineBlock, { chunks: string[] }>; start: number }) => (
    <For each={p.block.chunks}>
      {(c, i) => (
        <Show when={p.start + i() < shown()}>
          <span class="chats-chunk" innerHTML={renderInline(c)} />
        </Show>
      )}
    </For>
  );
  return (
    <div class="markdown chats-markdown chats-streaming">
      <For each={blocks()}>
        {(b, i) => (
          <Show when={starts()[i()]! < shown()}>
            <Switch>
              <Match when={b.kind === "heading" && b}>
                {(h) => (
                  <div role="heading" aria-level={h().level} class={`chats-h${h().level}`}>
                    <Chunks block={h()} start={starts()[i()]!} />
                  </div>
                )}
              </Match>
              <Match when={b.kind === "rule"}>
                <hr />
              </Match>
              <Match when={b.kind === "bullet" && b}>
                {(l) => (
                  <p class="chats-item" style={{ "margin-inline-start": `${l().depth * 1.25}em` }}>
                    <span aria-hidden="true">• </span>
                    <Chunks block={l()} start={starts()[i()]!} />
                  </p>
                )}
              </Match>
              <Match when={b.kind === "number" && b}>
                {(l) => (
                  <p class="chats-item">
                    {l().marker} <Chunks block={l()} start={starts()[i()]!} />
                  </p>
                )}
              </Match>
              <Match when={b.kind === "quote" && b}>
                {(q) => (
                  <blockquote>
                    <Chunks block={q()} start={starts()[i()]!} />
                  </blockquote>
                )}
              </Match>
              <Match when={b.kind === "paragraph" && b}>
                {(q) => (
                  <p>
                    <Chunks block={q()} start={starts()[i()]!} />
                  </p>
                )}
              </Match>
              <Match when={b.kind === "code" && b}>
                {(c) => (
                  <pre>
                    <code data-language={c().language || undefined}>{c().text}</code>
                  </pre>
                )}
              </Match>
              <Match when={b.kind === "gap"}>
                <div class="chats-gap" />
              </Match>
            </Switch>
          </Show>
        )}
      </For>
      <Show when={props.streaming}>
        <span class="chats-caret" aria-hidden="true" />
      </Show>
    </div>
  );
}
