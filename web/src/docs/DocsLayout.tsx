import { A } from "@solidjs/router";
import { For, type JSX } from "solid-js";
import { tableOfContents } from "./contents";
import { helpPages } from "./library";
import "./docs.css";

/** The documentation layout: the table of contents beside the page. */
export function DocsLayout(props: { children?: JSX.Element }) {
  const contents = tableOfContents(helpPages);
  return (
    <div class="docs-layout">
      <nav class="docs-contents" aria-label="Table of contents">
        <h2>Documentation</h2>
        <ul>
          <li>
            <A href="/docs/welcome" end activeClass="current">
              Welcome
            </A>
          </li>
          <For each={contents}>
            {(section) => (
              <li>
                <A
                  href={`/docs/${section.index.slug}`}
                  end
                  activeClass="current"
                  class="docs-section"
                >
                  {section.index.title}
                </A>
                <ul>
                  <For each={section.pages}>
                    {(p) => (
                      <li>
                        <A href={`/docs/${p.slug}`} end activeClass="current">
                          {p.title}
                        </A>
                      </li>
                    )}
                  </For>
                </ul>
              </li>
            )}
          </For>
        </ul>
      </nav>
      <div class="docs-page">{props.children}</div>
    </div>
  );
}
