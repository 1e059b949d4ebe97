import "./support/entities";
import { describe, expect, test } from "vitest";
import { render, renderInline } from "../../src/markdown/render";
import type { TitleMap } from "../../src/markdown/titles";

const LIVE = "0b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
const TRASHED = "22222222-2222-4222-8222-222222222222";
const PENDING = "33333333-3333-4333-8333-333333333333";
const MISSING = "44444444-4444-4444-8444-444444444444";
const FILE = "55555555-5555-4555-8555-555555555555";
const titles: TitleMap = new Map([
  [LIVE, { title: "Physics", state: "live" }],
  [TRASHED, { title: "Old", state: "trashed" }],
  [PENDING, { title: "", state: "pending" }],
]);
const html = (md: string) => render(md, { titles }).trim();

describe("golden renders", () => {
  test.each([
    [
      "live mention with a heading",
      `@[${LIVE}#Wave Speed]`,
      `<p><a href="/notes/${LIVE}#wave-speed" class="mention" data-note-id="${LIVE}" title="Physics › Wave Speed" aria-label="Physics › Wave Speed">Physics › Wave Speed</a></p>`,
    ],
    [
      "trashed mention",
      `@[${TRASHED}]`,
      `<p><a href="/notes/trash" class="mention mention-trashed" data-note-id="${TRASHED}" title="This note is in the trash" aria-label="Old">Old</a></p>`,
    ],
    [
      "missing mention",
      `@[${MISSING}|alias]`,
      `<p><span class="mention mention-missing" data-note-id="${MISSING}" title="This note no longer exists (44444444)" aria-label="alias">alias</span></p>`,
    ],
    [
      "pending mention",
      `@[${PENDING}#^b1]`,
      `<p><span class="mention mention-pending" data-note-id="${PENDING}" title="… › ^b1" aria-label="… › ^b1">… › ^b1</span></p>`,
    ],
    ["inline math", "a $x^2$ b", `<p>a <span class="math math-inline">x^2</span> b</p>`],
    ["money is not math", "$5 and $10", `<p>$5 and $10</p>`],
    ["block math", "$$\n\\frac12\n$$", `<div class="math math-display">\n\\frac12\n</div>`],
    [
      "block math after a paragraph line",
      "text\n$$x$$",
      `<p>text</p>\n<div class="math math-display">x</div>`,
    ],
    [
      "TeX is not markdown",
      "$a_1 *b* c_2$",
      `<p><span class="math math-inline">a_1 *b* c_2</span></p>`,
    ],
    ["highlight", "==hi==", `<p><mark class="hl">hi</mark></p>`],
    ["coloured highlight", "==\u{1F7E2}ok== ", `<p><mark class="hl hl-green">ok</mark></p>`],
    ["highlight around emphasis", "==a *b* c==", `<p><mark class="hl">a <em>b</em> c</mark></p>`],
    [
      "closed callout",
      "> [!faq]- Why?\n> Because.",
      `<details class="callout callout-question" data-callout="question">\n<summary class="callout-title">Why?</summary>\n<div class="callout-content">\n<p>Because.</p>\n</div>\n</details>`,
    ],
    [
      "open callout",
      "> [!tip]+\n> x",
      `<details class="callout callout-tip" data-callout="tip" open>\n<summary class="callout-title">Tip</summary>\n<div class="callout-content">\n<p>x</p>\n</div>\n</details>`,
    ],
    [
      "plain callout with blocks",
      "> [!warning] Careful\n>\n> - one",
      `<div class="callout callout-warning" data-callout="warning">\n<div class="callout-title">Careful</div>\n<div class="callout-content">\n<ul>\n<li>one</li>\n</ul>\n</div>\n</div>`,
    ],
    [
      "sized image",
      "![cat|300x200](https://e.example/c.png)",
      `<p><img src="https://e.example/c.png" alt="cat" loading="lazy" referrerpolicy="no-referrer" decoding="async" width="300" height="200"></p>`,
    ],
    [
      "uploaded image",
      `![plot|120](quorvantis:file/${FILE})`,
      `<p><img alt="plot" loading="lazy" referrerpolicy="no-referrer" decoding="async" width="120" data-file-id="${FILE}"></p>`,
    ],
    ["http image is its alt text", "![photo](http://e.example/p.png)", `<p>photo</p>`],
    ["image with credentials is its alt text", "![p](https://u:p@e.example/p.png)", `<p>p</p>`],
    [
      "ordered numbers kept",
      "3. c\n7. d",
      `<ol start="3">\n<li value="3">c</li>\n<li value="7">d</li>\n</ol>`,
    ],
    ["paragraph block id", "text ^p-1", `<p data-block-id="p-1">text</p>`],
    ["heading block id", "## Head ^h1", `<h2 data-block-id="h1">Head</h2>`],
    ["list item block id", "- item ^li1", `<ul>\n<li data-block-id="li1">item</li>\n</ul>`],
    [
      "own-line id names the list",
      "- a\n- b\n\n^lst",
      `<ul data-block-id="lst">\n<li>a</li>\n<li>b</li>\n</ul>`,
    ],
    [
      "own-line id names the quote",
      "> q\n\n^qq",
      `<blockquote data-block-id="qq">\n<p>q</p>\n</blockquote>`,
    ],
    [
      "own-line id names the fence",
      "```\nx\n```\n\n^cd",
      `<pre data-block-id="cd"><code>x\n</code></pre>`,
    ],
    ["underline", "<u>under</u> line", `<p><u>under</u> line</p>`],
    ["comment removed", "a %%secret%%b", `<p>a b</p>`],
    [
      "tasks and strike-through",
      "- [x] ~~done~~",
      `<ul class="contains-task-list">\n<li class="task-list-item"><input type="checkbox" checked disabled> <del>done</del></li>\n</ul>`,
    ],
    [
      "external link",
      "[x](https://e.example)",
      `<p><a href="https://e.example" target="_blank" rel="noopener noreferrer nofollow">x</a></p>`,
    ],
    ["in-app link", "[x](/notes/abc)", `<p><a href="/notes/abc">x</a></p>`],
  ])("%s", (_name, md, out) => expect(html(md)).toBe(out));
});

describe("mentions stay literal where they are not links", () => {
  test.each([
    ["inline code", `\`@[${LIVE}]\``, `<p><code>@[${LIVE}]</code></p>`],
    [
      "link text",
      `[see @[${LIVE}]](https://e.example)`,
      `<p><a href="https://e.example" target="_blank" rel="noopener noreferrer nofollow">see @[${LIVE}]</a></p>`,
    ],
    ["alt text", `![@[${LIVE}]](http://e.example/x.png)`, `<p>@[${LIVE}]</p>`],
    ["glued to a word", `a@[${LIVE}]`, `<p>a@[${LIVE}]</p>`],
  ])("%s", (_n, md, out) => expect(html(md)).toBe(out));

  test("without a title map mentions are plain text", () => {
    expect(render(`@[${LIVE}]`).trim()).toBe(`<p>@[${LIVE}]</p>`);
  });

  test("placeholder characters in the input cannot forge a placeholder", () => {
    expect(html("\uE0000\uE001 $x$")).toBe(
      `<p>\uFFFD0\uFFFD <span class="math math-inline">x</span></p>`,
    );
  });
});

describe("sanitising", () => {
  test.each([
    ["script", "<script>alert(1)</script>\n\nok"],
    ["script inline", "a <script>alert(1)</script> b"],
    ["event handler", '<img src="https://e.example/x.png" onerror="alert(1)">'],
    ["event handler on a div", '<div onclick="alert(1)">x</div>'],
    [
      "svg",
      '<svg><foreignObject><iframe src="javascript:alert(1)"></iframe></foreignObject></svg>',
    ],
    ["iframe", '<iframe src="https://e.example"></iframe>'],
    ["style", "<style>body{display:none}</style>"],
    ["form", '<form action="https://e.example"><input name="q"></form>'],
  ])("%s never reaches the page", (_n, md) => {
    const out = html(md);
    expect(out).not.toMatch(/<(script|svg|iframe|style|form|foreignobject)/i);
    expect(out).not.toMatch(/\son\w+=/i);
  });

  test.each([
    ["javascript link", "[x](javascript:alert(1))"],
    ["javascript with case and spaces", "[x]( JaVaScRiPt:alert(1))"],
    ["data link", "[x](data:text/html;base64,PHNjcmlwdD4=)"],
    ["vbscript link", "[x](vbscript:msgbox)"],
    ["protocol-relative", "[x](//evil.example)"],
    ["protocol-relative with a backslash", "[x](/\\evil.example)"],
    ["backslashes", "[x](\\\\\\\\evil.example)"],
    ["control characters before slashes", "[x](<\t//evil.example>)"],
  ])("%s loses its href", (_n, md) => expect(html(md)).toBe("<p><a>x</a></p>"));

  test("ids written in a note change nothing", () => {
    const out = html('<a id="app">x</a> <a name="config">y</a>\n\n# Heading');
    expect(out).not.toMatch(/\s(id|name)=/);
  });

  test("generated footnote ids are prefixed", () => {
    const out = html("a[^1]\n\n[^1]: b");
    for (const m of out.matchAll(/\sid="([^"]*)"/g)) expect(m[1]).toMatch(/^user-content-/);
  });

  test("size attributes only on images", () => {
    expect(html('<table width="999"><tr><td>x</td></tr></table>')).not.toContain("width");
  });

  test("math with \\href keeps its TeX as text for typesetting", () => {
    expect(html("$\\href{javascript:alert(1)}{x}$")).toBe(
      `<p><span class="math math-inline">\\href{javascript:alert(1)}{x}</span></p>`,
    );
  });
});

describe("renderInline", () => {
  test.each([
    ["one *paragraph*", "one <em>paragraph</em>"],
    ["two\n\nparagraphs", "<p>two</p>\n<p>paragraphs</p>"],
    ["# heading", "<h1>heading</h1>"],
  ])("%j", (md, out) => expect(renderInline(md).trim()).toBe(out));
});
