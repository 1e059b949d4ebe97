// The benchmark page: our renderer against markdown-it on the same text, and an editor with the
// note dialect (Source or Live Preview) or plain markdown over a 10,000-line note for typing latency.
import { markdown } from "@codemirror/lang-markdown";
import { EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import MarkdownIt from "markdown-it";
import rehypeStringify from "rehype-stringify";
import remarkGfm from "remark-gfm";
import remarkParse from "remark-parse";
import remarkRehype from "remark-rehype";
import { unified } from "unified";
import { noteEditorExtensions } from "../../web/src/editor";
import { forgetSectionTrees, render } from "../../web/src/markdown/render";

const ID = "0b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";

/** A note that uses the whole dialect, repeated to the wanted size. */
export function sampleNote(chars: number): string {
  const unit = `## Section heading ^h1

A paragraph with **bold**, *italic*, ~~strike~~, ==highlight== and \`code\`, a link to
[somewhere](https://example.com/path?q=1) and a mention @[${ID}#Heading|alias], math $a^2+b^2$
and a price of $5 and $10. %%hidden comment%% Trailing words to make the line longer. ^blk

- item one
- [ ] a task
- [x] a done task
  1. nested ordered

> [!tip] A callout
> With a body line.

| a | b |
|---|---|
| 1 | 2 |

$$
\\int_0^1 x^2 dx
$$

![img|100](https://example.com/a.png)

`;
  let out = "";
  while (out.length < chars) out += unit;
  return out.slice(0, chars);
}

/** Median time of `fn`; a function that returns a number measures that part itself. */
function time(fn: () => void | number, runs: number): number {
  fn();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const own = fn();
    samples.push(typeof own === "number" ? own : performance.now() - t0);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

/** The text with one word typed into the line in its middle. */
function oneLineEdit(text: string, n: number): string {
  const at = text.indexOf("\n", Math.floor(text.length / 2));
  return text.slice(0, at) + ` edit${n}` + text.slice(at);
}

export function benchRender(chars: number, runs: number) {
  const text = sampleNote(chars);
  const titles = new Map([[ID, { title: "Target", state: "live" as const }]]);
  const md = new MarkdownIt({ linkify: true });
  const plain = unified()
    .use(remarkParse)
    .use(remarkGfm)
    .use(remarkRehype)
    .use(rehypeStringify);
  // A first render: nothing kept from before.
  const ours = time(() => {
    forgetSectionTrees();
    render(text, { titles });
  }, runs);
  const reference = time(() => md.render(text), runs);
  const pipeline = time(() => plain.processSync(text), runs);
  // After a one-line edit, with the sections of the text before it kept.
  let n = 0;
  const edited = time(() => {
    render(text, { titles });
    const t0 = performance.now();
    render(oneLineEdit(text, n++), { titles });
    return performance.now() - t0;
  }, runs);
  return { chars: text.length, ours, reference, pipeline, edited };
}

let view: EditorView | undefined;
const latencies: number[] = [];
let pressedAt = 0;

export function mountEditor(lines: number, mode: "plain" | "source" | "live") {
  view?.destroy();
  latencies.length = 0;
  const doc = sampleNote(lines * 40)
    .split("\n")
    .slice(0, lines)
    .join("\n");
  const host = document.getElementById("editor")!;
  view = new EditorView({
    parent: host,
    state: EditorState.create({
      doc,
      extensions: [
        mode === "plain"
          ? markdown()
          : noteEditorExtensions({
              titles: () => new Map(),
              livePreview: mode === "live",
            }),
        EditorView.updateListener.of((u) => {
          if (!u.docChanged || !pressedAt) return;
          const start = pressedAt;
          pressedAt = 0;
          requestAnimationFrame(() =>
            setTimeout(() => latencies.push(performance.now() - start), 0),
          );
        }),
      ],
    }),
  });
  host.addEventListener("keydown", () => (pressedAt = performance.now()), {
    capture: true,
  });
  const middle = view.state.doc.line(Math.floor(lines / 2));
  view.dispatch({ selection: { anchor: middle.to }, scrollIntoView: true });
  view.focus();
  return view.state.doc.lines;
}

export function typingLatency() {
  const s = latencies.slice().sort((a, b) => a - b);
  return {
    count: s.length,
    p50: s[Math.floor(s.length * 0.5)],
    p95: s[Math.floor(s.length * 0.95)],
  };
}

Object.assign(window, { bench: { benchRender, mountEditor, typingLatency } });
