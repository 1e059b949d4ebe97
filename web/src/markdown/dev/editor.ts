// A stand-alone page for looking at Live Preview and the renderer side by side (not part of
// the app bundle): `npx vite` in web/, then open /src/markdown/dev/editor.html.
import { EditorView } from "@codemirror/view";
import { EditorState } from "@codemirror/state";
import { isLivePreview, noteEditorExtensions, setLivePreview } from "../../editor";
import { enhance, handleClicks, render, type TitleMap } from "..";
import "../markdown.css";

const LIVE = "0b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
const FILE = "55555555-5555-4555-8555-555555555555";
const titles: TitleMap = new Map([[LIVE, { title: "Physics", state: "live" }]]);

const sample = `# Waves and *light*

A paragraph with **bold**, *italic*, ~~struck~~, ==highlighted== and ==🔵blue== text, \`code\` and <u>underline</u>. ^intro

Inline math $E = mc^2$ costs $5 and $10. A mention @[${LIVE}#Speed|speed of waves] and an unknown @[44444444-4444-4444-8444-444444444444].

$$
\\int_0^1 x^2 \\, dx = \\frac{1}{3}
$$

- bullet one
- [ ] task open
- [x] task done
1. first
2. second

> [!tip]- Folded tip
> Hidden body

> [!warning] Careful
> Body text

| Col A | Col B |
| ----- | ----- |
| 1     | 2     |

^table1

---

[A link](https://example.com) and www.example.org and %%a comment%%.

![An uploaded image|120](quorvantis:file/${FILE})

\`\`\`mermaid
graph TD
  A --> B
\`\`\`
`;

const notice = document.getElementById("notice")!;
const preview = document.getElementById("preview")!;

function fileUrl(id: string): Promise<string> {
  // A tiny inline SVG stands in for an uploaded file; other ids are "deleted".
  if (id !== FILE) return Promise.reject(new Error("gone"));
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60"><rect width="120" height="60" fill="#5b8def"/></svg>`;
  return Promise.resolve(URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" })));
}

const params = new URLSearchParams(location.search);
const doc = params.get("doc") ?? sample;

const view = new EditorView({
  parent: document.getElementById("editor")!,
  state: EditorState.create({
    doc,
    extensions: [
      noteEditorExtensions({
        titles: () => titles,
        fileUrl,
        noteId: LIVE,
        notice: (m) => (notice.textContent = m),
        openMention: (id, how, target) =>
          (notice.textContent = `open ${id} ${how} ${target ?? ""}`),
        openPath: (p) => (notice.textContent = "path " + p),
        openExternal: (u) => (notice.textContent = "external " + u),
        completion: {
          notes: () => [
            {
              id: LIVE,
              title: "Physics",
              aliases: ["Phys"],
              updatedAt: "2026-01-01T00:00:00.000Z",
              live: true,
            },
          ],
          headings: async () => [{ level: 2, text: "Speed" }],
          blocks: async () => [{ id: "intro", text: "A paragraph" }],
        },
      }),
      EditorView.updateListener.of((u) => u.docChanged && showPreview()),
    ],
  }),
});

function showPreview() {
  preview.innerHTML = render(view.state.doc.toString(), { titles });
  void enhance(preview, { fileUrl });
}
handleClicks(preview, { openLink: (p, how) => (notice.textContent = `open ${p} ${how}`) });
showPreview();

document.getElementById("mode")!.onclick = (e) => {
  const live = !isLivePreview(view);
  setLivePreview(view, live);
  (e.target as HTMLElement).textContent = live ? "Source" : "Live Preview";
};
document.getElementById("theme")!.onclick = () => {
  const root = document.documentElement;
  root.dataset.theme = root.dataset.theme === "dark" ? "light" : "dark";
};
if (params.get("theme") === "dark") document.documentElement.dataset.theme = "dark";

Object.assign(window, {
  __view: view,
  __setLivePreview: (on: boolean) => setLivePreview(view, on),
});
