import { getSearchQuery, searchPanelOpen, type SearchQuery } from "@codemirror/search";
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";

const LIMIT = 10_000;

/** The number of matches of the find panel's query, or its "No results". */
export function matchCountText(count: number, capped: boolean): string {
  if (count === 0) return "No results";
  const n = capped ? `${LIMIT.toLocaleString("en-US")}+` : count.toLocaleString("en-US");
  return count === 1 && !capped ? "1 match" : `${n} matches`;
}

/** Shows the match count in the find panel, recounted when the query or the text changes. */
export const findMatchCount = ViewPlugin.fromClass(
  class {
    query: SearchQuery | undefined;
    constructor(readonly view: EditorView) {}
    update(u: ViewUpdate) {
      if (!searchPanelOpen(u.state)) {
        this.query = undefined;
        return;
      }
      const q = getSearchQuery(u.state);
      if (
        !u.docChanged &&
        this.query &&
        this.query.eq(q) &&
        u.view.dom.querySelector(".cm-search-count")
      )
        return;
      this.query = q;
      const panel = u.view.dom.querySelector(".cm-search");
      if (!panel) return;
      let el = panel.querySelector<HTMLElement>(".cm-search-count");
      if (!el) {
        el = document.createElement("span");
        el.className = "cm-search-count";
        el.setAttribute("aria-live", "polite");
        panel.querySelector("input[name=search]")?.after(el);
      }
      if (!q.valid || q.search === "") {
        el.textContent = "";
        return;
      }
      let count = 0;
      const cursor = q.getCursor(u.state);
      while (count < LIMIT && !cursor.next().done) count++;
      el.textContent = matchCountText(count, count >= LIMIT);
    }
  },
);
