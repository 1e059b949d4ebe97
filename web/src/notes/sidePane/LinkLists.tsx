import { createAsync } from "@solidjs/router";
import { ErrorBoundary, For, Show, Suspense, createSignal, type JSX } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import type { TitleMap } from "../../markdown/titles";
import { backlinks, linkMention, noteTree, outgoingLinks, resolver } from "../data";
import { createTitleMap } from "../editor/titles";
import { shownTitle } from "../types";
import type { ActiveNote } from "./activeNote";
import { mentionCountText, outgoingLinkPath, outgoingLinkText, snippetParts } from "./linkTexts";
import { NoteLink } from "./NoteLink";

/** Loading and failure around one link list. */
function Loaded(props: { children: JSX.Element }) {
  return (
    <ErrorBoundary
      fallback={(e, retry) => (
        <div class="pane-error" role="alert">
          <p>Could not load links: {displayMessage(e)}</p>
          <button type="button" class="button small" onClick={retry}>
            Retry
          </button>
        </div>
      )}
    >
      <Suspense fallback={<p class="pane-empty">Loading…</p>}>{props.children}</Suspense>
    </ErrorBoundary>
  );
}

/** A snippet with its mentions drawn as chips. */
function Snippet(props: { text: string; titles: TitleMap }) {
  return (
    <p class="link-snippet">
      <For each={snippetParts(props.text, props.titles)}>
        {(p) =>
          p.kind === "text" ? (
            p.text
          ) : (
            <Show
              when={p.path}
              fallback={
                <span class="mention-chip" data-state={p.state} title={p.tooltip}>
                  {p.text}
                </span>
              }
            >
              {(path) => (
                <NoteLink path={path()} class="mention-chip" title={p.tooltip}>
                  {p.text}
                </NoteLink>
              )}
            </Show>
          )
        }
      </For>
    </p>
  );
}

/** One referencing note: its title, what follows the title, then its snippet. */
function Reference(props: {
  entry: { noteId: string; title: string; snippet: string };
  titles: TitleMap;
  children: JSX.Element;
}) {
  return (
    <li class="link-entry">
      <div class="link-entry-head">
        <NoteLink path={`/notes/${props.entry.noteId}`} class="link-title">
          {shownTitle(props.entry.title)}
        </NoteLink>
        {props.children}
      </div>
      <Snippet text={props.entry.snippet} titles={props.titles} />
    </li>
  );
}

/** The Backlinks tab: linked references with snippets, then unlinked ones with "Link". */
export function BacklinksTab(props: { note: ActiveNote }) {
  return (
    <Loaded>
      <Backlinks note={props.note} />
    </Loaded>
  );
}

function Backlinks(props: { note: ActiveNote }) {
  const answer = createAsync(() => backlinks(props.note.noteId));
  const tree = createAsync(() => noteTree());
  const snippets = () => {
    const a = answer();
    return a ? [...a.linked, ...a.unlinked].map((e) => e.snippet).join("\n") : "";
  };
  const titles = createTitleMap(() => tree()?.notes ?? [], snippets, resolver);
  const [linking, setLinking] = createSignal<string | undefined>();
  const [message, setMessage] = createSignal<string | undefined>();

  const link = async (sourceId: string) => {
    if (linking()) return;
    setLinking(sourceId);
    setMessage(undefined);
    try {
      const done = await linkMention(sourceId, {
        id: props.note.noteId,
        title: props.note.title(),
        aliases: props.note.aliases(),
      });
      if (!done) setMessage("That mention is gone; the list was refreshed.");
    } catch (e) {
      if (!isQuiet(e)) setMessage(`Could not link: ${displayMessage(e)}`);
    } finally {
      setLinking(undefined);
    }
  };

  return (
    <div class="pane-links">
      <section aria-labelledby="linked-heading">
        <h3 id="linked-heading" class="pane-heading">
          Linked references ({answer()?.linked.length ?? 0})
        </h3>
        <Show
          when={(answer()?.linked.length ?? 0) > 0}
          fallback={<p class="pane-empty">No notes link here yet.</p>}
        >
          <ul class="link-list">
            <For each={answer()?.linked}>
              {(e) => (
                <Reference entry={e} titles={titles()}>
                  <Show when={mentionCountText(e.count)}>
                    {(c) => (
                      <span class="link-count" title={`Mentions this note ${e.count} times`}>
                        {c()}
                      </span>
                    )}
                  </Show>
                </Reference>
              )}
            </For>
          </ul>
        </Show>
      </section>
      <section aria-labelledby="unlinked-heading">
        <h3 id="unlinked-heading" class="pane-heading">
          Unlinked references ({answer()?.unlinked.length ?? 0})
        </h3>
        <Show when={message()}>
          <p class="pane-message" role="status">
            {message()}
          </p>
        </Show>
        <ul class="link-list">
          <For each={answer()?.unlinked}>
            {(e) => (
              <Reference entry={e} titles={titles()}>
                <button
                  type="button"
                  class="button small link-button-action"
                  disabled={linking() !== undefined}
                  onClick={() => void link(e.noteId)}
                >
                  {linking() === e.noteId ? "Linking…" : "Link"}
                </button>
              </Reference>
            )}
          </For>
        </ul>
      </section>
    </div>
  );
}

/** The Outgoing tab: the notes this one mentions, trashed ones leading to the Trash. */
export function OutgoingTab(props: { note: ActiveNote }) {
  return (
    <Loaded>
      <Outgoing note={props.note} />
    </Loaded>
  );
}

function Outgoing(props: { note: ActiveNote }) {
  const links = createAsync(() => outgoingLinks(props.note.noteId));
  return (
    <section class="pane-links" aria-labelledby="outgoing-heading">
      <h3 id="outgoing-heading" class="pane-heading">
        Outgoing links ({links()?.length ?? 0})
      </h3>
      <Show
        when={(links()?.length ?? 0) > 0}
        fallback={<p class="pane-empty">This note links to no other notes.</p>}
      >
        <ul class="link-list">
          <For each={links()}>
            {(l) => (
              <li class="link-entry">
                <NoteLink
                  path={outgoingLinkPath(l)}
                  class="link-title"
                  title={l.trashed ? "This note is in the trash" : undefined}
                >
                  {outgoingLinkText(l)}
                </NoteLink>
                <Show when={l.trashed}>
                  <span class="link-trashed">In the trash</span>
                </Show>
              </li>
            )}
          </For>
        </ul>
      </Show>
    </section>
  );
}
