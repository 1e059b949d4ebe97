import { A, createAsync, useSearchParams } from "@solidjs/router";
import { createEffect, createSignal, For, Show } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { showToast } from "../../lib/core/shell/toasts";
import { ToggleSwitch } from "../../ui/Switch";
import { moved, useSortableList } from "../../ui/sortable";
import { moveProject, projectsPage, reloadProjects } from "../data";
import type { Project } from "../types";
import "../projects.css";

/** /projects: the account's projects in its order, drag to reorder (not in the archived view). */
export default function ProjectsListPage() {
  const [params, setParams] = useSearchParams();
  const archived = () => params.archived === "1";
  const first = createAsync(() => projectsPage(archived()));
  const [items, setItems] = createSignal<Project[]>([]);
  const [cursor, setCursor] = createSignal<string | null>(null);
  createEffect(() => {
    const page = first();
    if (!page) return;
    setItems(page.items);
    setCursor(page.nextCursor);
  });
  const more = async () => {
    const page = await projectsPage(archived(), cursor() ?? undefined);
    setItems((list) => [...list, ...page.items]);
    setCursor(page.nextCursor);
  };
  let list: HTMLUListElement | undefined;
  const moveTo = (from: number, to: number) => {
    const item = items()[from]!;
    setItems(moved(items(), from, to));
    moveProject(item.id, to).catch((error) => {
      showToast({
        region: "notifications",
        text: `Could not move project: ${displayMessage(error)}`,
      });
      void reloadProjects();
    });
  };
  useSortableList(
    () => list,
    () => !archived(),
    moveTo,
  );
  return (
    <div class="page projects-page">
      <header class="board-header">
        <h1>Projects</h1>
        <div class="row">
          <ToggleSwitch
            id="projects-archived"
            label="Archived"
            checked={archived()}
            onChange={(on) => setParams({ archived: on ? "1" : undefined })}
          />
          <A class="button primary" href="/projects/create">
            New project
          </A>
        </div>
      </header>
      <Show when={first() && items().length === 0}>
        <Show when={!archived()} fallback={<p class="empty">No archived projects.</p>}>
          <div class="empty">
            <p>No projects yet.</p>
            <p class="muted">A project is a board of cards.</p>
          </div>
        </Show>
      </Show>
      <ul class="project-list" ref={list} aria-label="Projects">
        <For each={items()}>
          {(p) => (
            <li class="project-row card" data-id={p.id}>
              <Show when={!archived()}>
                <span class="drag-handle" data-drag-handle aria-hidden="true">
                  ⠿
                </span>
              </Show>
              <div>
                <A href={`/projects/${p.id}`} class="project-name">
                  {p.name}
                </A>
                <p class="muted">{p.statuses.join(" / ")}</p>
              </div>
            </li>
          )}
        </For>
      </ul>
      <Show when={cursor()}>
        <button type="button" class="button" onClick={() => void more()}>
          More projects
        </button>
      </Show>
    </div>
  );
}
