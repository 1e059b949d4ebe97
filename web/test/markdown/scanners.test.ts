import { describe, expect, test } from "vitest";
import { blockIds, blockPreview, planBlockLink } from "../../src/markdown/blocks";
import { calloutHeader } from "../../src/markdown/callouts";
import { codeRegions } from "../../src/markdown/code";
import { comments, removeComments } from "../../src/markdown/comments";
import { isEscaped } from "../../src/markdown/escapes";
import { headings, slugOf } from "../../src/markdown/headings";
import { highlights } from "../../src/markdown/highlights";
import { imageAlt, imageSource } from "../../src/markdown/images";
import { classifyTarget, pasteAsLink, scanLinks } from "../../src/markdown/links";
import { blockMathAt, inlineMathAt, mathSpans, type MathSpan } from "../../src/markdown/math";
import { RangeSet } from "../../src/markdown/ranges";

const spans = (text: string, r: { from: number; to: number }[]) =>
  r.map((x) => text.slice(x.from, x.to));

describe("escapes", () => {
  test.each([
    ["$", 0, false],
    ["\\$", 1, true],
    ["\\\\$", 2, false],
    ["\\\\\\$", 3, true],
  ] as const)("%j at %i", (text, at, escaped) => expect(isEscaped(text, at)).toBe(escaped));
});

describe("code regions", () => {
  test.each([
    ["a `b` c", ["`b`"]],
    ["a ``b ` c`` d", ["``b ` c``"]],
    ["a \\`b` c", []],
    ["a `b\n\nc` d", []],
    ["```js\nx\n```\nafter", ["```js\nx\n```"]],
    ["~~~\nx", ["~~~\nx"]],
    ["para\n\n    indented\n\nnot", ["    indented"]],
    ["para\n    continuation", []],
  ])("%j", (text, expected) =>
    expect(spans(text, [...codeRegions(text).ranges])).toEqual(expected),
  );
});

describe("math", () => {
  test.each([
    ["$x^2$", ["$x^2$"]],
    ["$5 and $10", []],
    ["costs $5, or $x$ more", ["$x$"]],
    ["$ x$", []],
    ["$x $", []],
    ["$x$5", []],
    ["\\$x$", []],
    ["`$x$`", []],
    ["$a\nb$", []],
    ["$a \\\nb$", []],
    ["$$x$$", ["$$x$$"]],
    ["$$\na+b\n$$\nafter", ["$$\na+b\n$$"]],
    ["   $$x$$", ["   $$x$$"]],
    ["    $$x$$", []],
    ["$$\n\n$$", []],
    ["$$ $$", []],
    ["$$\na\n\nb\n$$", []],
    ["$$x$$ trailing", []],
    ["text $$x$$", []],
  ])("%j", (text, expected) => expect(spans(text, mathSpans(text))).toEqual(expected));

  test("block math stops scanning after 12,000 characters", () => {
    const near = "$$" + "x".repeat(11_990) + "$$";
    const far = "$$" + "x".repeat(12_001) + "$$";
    expect(mathSpans(near)).toHaveLength(1);
    expect(mathSpans(far).filter((m) => m.display)).toHaveLength(0);
  });
});

describe("highlights", () => {
  test.each([
    ["a ==b== c", ["==b=="], [undefined]],
    ["==\u{1F534}red==", ["==\u{1F534}red=="], ["red"]],
    ["==\u{1F7E3}p q==", ["==\u{1F7E3}p q=="], ["purple"]],
    ["=== x==", [], []],
    ["a=== b==", [], []],
    ["== x==", [], []],
    ["==x ==", [], []],
    ["==x === y==", ["==x === y=="], [undefined]],
    ["==a\n\nb==", [], []],
    ["==a\nb==", ["==a\nb=="], [undefined]],
  ] as const)("%j", (text, expected, colours) => {
    const found = highlights(text);
    expect(spans(text, found)).toEqual(expected);
    expect(found.map((h) => h.colour)).toEqual(colours);
  });
});

describe("comments", () => {
  test.each([
    ["a %%hidden%% b", "a  b"],
    ["a %%multi\nline%% b", "a  b"],
    ["a \\%%not%% b", "a \\%%not%% b"],
    ["`%%code%%` %%x%%", "`%%code%%` "],
    ["unclosed %% stays", "unclosed %% stays"],
  ])("%j", (text, out) => expect(removeComments(text)).toBe(out));

  test("a comment may close past code", () => {
    const text = "%% a `%%` b %%";
    expect(spans(text, comments(text))).toEqual([text]);
  });
});

describe("callout headers", () => {
  test.each([
    ["[!note]", { type: "note", title: "Note", fold: undefined }],
    ["[!faq]- Why though", { type: "question", title: "Why though", fold: "closed" }],
    ["[!TIP]+", { type: "tip", title: "Tip", fold: "open" }],
    ["[!tldr] Short", { type: "abstract", title: "Short" }],
    ["[!error]", { type: "danger", title: "Danger" }],
    ["[!cite]", { type: "quote", title: "Quote" }],
    ["[!whatever] Custom", { type: "note", title: "Custom" }],
    ["[!done]", { type: "success" }],
    ["[!missing]", { type: "failure" }],
    ["[!attention]", { type: "warning" }],
  ] as const)("%s", (line, expected) => expect(calloutHeader(line)).toMatchObject(expected));

  test.each(["[!]", "[!a b]", "[!note]x", "[!" + "a".repeat(41) + "]", "text [!note]"])(
    "not a callout: %s",
    (line) => expect(calloutHeader(line)).toBeUndefined(),
  );
});

describe("image addresses", () => {
  const id = "0b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
  test.each([
    ["https://example.com/a.png", "https"],
    [`quorvantis:file/${id}`, "file"],
    [`quorvantis:file/${id.toUpperCase()}`, "file"],
    ["quorvantis:file/not-a-uuid", undefined],
    ["http://example.com/a.png", undefined],
    ["https://user:pw@example.com/a.png", undefined],
    ["https://user@example.com/a.png", undefined],
    ["https://example.com/a b.png", undefined],
    ["https://example.com\\a.png", undefined],
    ["https://example.com/\u0007.png", undefined],
    ["https:///a.png", undefined],
    ["https://example.com/" + "a".repeat(2029), undefined],
    ["https://example.com/" + "a".repeat(2028), "https"],
    ["data:image/png;base64,AAAA", undefined],
    ["javascript:alert(1)", undefined],
    ["//example.com/a.png", undefined],
  ])("%s", (address, kind) => expect(imageSource(address)?.kind).toBe(kind));

  test.each([
    ["cat|300", { alt: "cat", width: 300 }],
    ["cat|300x200", { alt: "cat", width: 300, height: 200 }],
    ["cat|0", { alt: "cat", width: 1 }],
    ["cat|9999x0", { alt: "cat", width: 4096, height: 1 }],
    ["cat|12345", { alt: "cat|12345" }],
    ["a|b", { alt: "a|b" }],
    ["plain", { alt: "plain" }],
  ])("size %s", (alt, expected) => expect(imageAlt(alt)).toEqual(expected));
});

describe("block ids", () => {
  test("inline and own-line ids, never in code", () => {
    const text = "para ^p1\n\n| a |\n|---|\n\n^tbl\n\n```\nx ^code\n```\n\nnot own\n^glued";
    expect(blockIds(text).map((b) => [b.id, b.ownLine])).toEqual([
      ["p1", false],
      ["tbl", true],
    ]);
  });

  test.each([
    ["> quote", "quote"],
    ["## Heading ^h", "Heading"],
    ["- [x] done task", "done task"],
    ["12. twelfth", "twelfth"],
    [">> nested", "nested"],
    ["x".repeat(100), "x".repeat(80)],
  ])("preview of %j", (line, preview) => expect(blockPreview(line)).toBe(preview));
});

describe("copy block link", () => {
  // A fixed draw sequence makes new ids predictable.
  const seq = (s: string) => {
    const alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    let i = 0;
    return () => alphabet.indexOf(s[i++ % s.length]) / alphabet.length + 1e-9;
  };
  const apply = (text: string, plan: ReturnType<typeof planBlockLink>) =>
    plan.ok && plan.change
      ? text.slice(0, plan.change.from) + plan.change.insert + text.slice(plan.change.to)
      : text;

  test("a paragraph gets an id on its last line, and keeps it the second time", () => {
    const text = "first line\nsecond line  \n\nnext";
    const plan = planBlockLink(text, 2, seq("abc123"));
    expect(plan).toMatchObject({ ok: true, id: "abc123" });
    const once = apply(text, plan);
    expect(once).toBe("first line\nsecond line ^abc123\n\nnext");
    const again = planBlockLink(once, 2, seq("zzzzzz"));
    expect(again).toEqual({ ok: true, id: "abc123" });
  });

  test("a table gets its id on its own line after a blank line", () => {
    const text = "| a | b |\n|---|---|\n| 1 | 2 |\nafter-less";
    const t2 = "| a | b |\n|---|---|\n| 1 | 2 |";
    const plan = planBlockLink(t2, 3, seq("tab001"));
    expect(apply(t2, plan)).toBe(t2 + "\n\n^tab001");
    expect(planBlockLink(apply(t2, plan), 3)).toEqual({ ok: true, id: "tab001" });
    expect(planBlockLink(text, 3, seq("tab002")).ok).toBe(true);
  });

  test("a fence gets its id after the fence", () => {
    const text = "```\ncode\n```\n\nnext";
    const plan = planBlockLink(text, 5, seq("fen001"));
    expect(apply(text, plan)).toBe("```\ncode\n```\n\n^fen001\n\nnext");
  });

  test("list items and headings carry their own id", () => {
    const text = "- one\n- two\n\n# Head";
    expect(apply(text, planBlockLink(text, 8, seq("li0001")))).toBe(
      "- one\n- two ^li0001\n\n# Head",
    );
    expect(apply(text, planBlockLink(text, 15, seq("h00001")))).toBe(
      "- one\n- two\n\n# Head ^h00001",
    );
  });

  test("an own-line id of the run is reused for a paragraph", () => {
    const text = "para\n\n^own1\n";
    expect(planBlockLink(text, 1)).toEqual({ ok: true, id: "own1" });
  });

  test.each(["a\n\n\nb", "- \n", "- [ ] "])("nothing to link in %j", (text) => {
    const at = text.indexOf("\n\n") >= 0 ? 2 : 2;
    expect(planBlockLink(text, at)).toEqual({
      ok: false,
      message: "Put the cursor in a paragraph, list item, heading, quote or table first.",
    });
  });

  test("fails after 1,000 draws of taken ids", () => {
    expect(planBlockLink("x ^aaaaaa\n\ny", 11, () => 0)).toEqual({
      ok: false,
      message: "could not generate a free block id",
    });
  });
});

describe("headings", () => {
  test.each([
    ["Hello World", "hello-world"],
    ["Über  Straße!", "uber-straße"],
    ["Ｆｕｌｌ width", "full-width"],
    ["--a--b--", "a-b"],
    ["日本語 テキスト", "日本語-テキスト"],
    ["Café ½", "cafe-1-2"],
  ])("slug of %j", (text, slug) => expect(slugOf(text)).toBe(slug));

  test("ATX headings outside code, closing hashes and ids removed", () => {
    const text = "# One #\n```\n# not\n```\n###### Six ^b\n#no\n####### seven";
    expect(headings(text).map((h) => [h.level, h.text])).toEqual([
      [1, "One"],
      [6, "Six"],
    ]);
  });
});

describe("links", () => {
  test.each([
    ["[text](https://a.com)", [["markdown", "https://a.com"]]],
    ['[t](<https://a.com/x y> "title")', [["markdown", "https://a.com/x y"]]],
    ["![img](https://a.com/i.png)", []],
    ["<https://a.com>", [["autolink", "https://a.com"]]],
    ["<mailto:me@a.com>", [["autolink", "mailto:me@a.com"]]],
    ["see https://a.com/x.", [["url", "https://a.com/x"]]],
    ["(https://en.wiki/A_(b))", [["url", "https://en.wiki/A_(b)"]]],
    ["(https://a.com/x)", [["url", "https://a.com/x"]]],
    ["http://a", []],
    ["visit www.example.com today", [["www", "https://www.example.com"]]],
    ["x.www.example.com", []],
    ["mail me@example.org.", [["email", "mailto:me@example.org"]]],
    ["[https://a.com](https://b.com)", [["markdown", "https://b.com"]]],
  ])("%j", (text, expected) =>
    expect(scanLinks(text).map((l) => [l.kind, l.target])).toEqual(expected),
  );

  const origin = "https://app.example";
  test.each([
    ["/notes/abc#h", { kind: "app", path: "/notes/abc#h" }],
    ["/notes?q=1", { kind: "app", path: "/notes?q=1" }],
    ["//evil.example/x", { kind: "none" }],
    ["/\\evil.example/x", { kind: "none" }],
    ["/a/../b", { kind: "none" }],
    ["/a b", { kind: "none" }],
    ["https://x.example/", { kind: "external", url: "https://x.example/" }],
    ["mailto:me@x.example", { kind: "mail", url: "mailto:me@x.example" }],
    ["javascript:alert(1)", { kind: "none" }],
    ["notes/abc", { kind: "none" }],
  ])("target %s", (target, expected) => expect(classifyTarget(target, origin)).toEqual(expected));

  test.each([
    ["word", "https://a.com/x", "[word](https://a.com/x)"],
    ["word", "  https://en.wiki/A_(b)  ", "[word](https://en.wiki/A_%28b%29)"],
    ["two words", "http://a.com", "[two words](http://a.com)"],
    ["", "https://a.com", undefined],
    ["line\nbreak", "https://a.com", undefined],
    ["[br]", "https://a.com", undefined],
    ["https://old.com", "https://a.com", undefined],
    ["word", "ftp://a.com", undefined],
    ["word", "https://a.com and more", undefined],
  ])("paste %j over %j", (selected, pasted, out) =>
    expect(pasteAsLink(selected, pasted)).toBe(out),
  );
});

describe("the scanners' faster walks answer as the plain ones do", () => {
  let seed = 11;
  const next = (n: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };

  test("overlaps against a walk over every range", () => {
    for (let round = 0; round < 200; round++) {
      const set = new RangeSet(
        Array.from({ length: next(8) }, () => {
          const from = next(60);
          return { from, to: from + next(10) };
        }),
      );
      const walk = (from: number, to: number) => {
        for (const r of set.ranges) {
          if (r.from >= to) return false;
          if (r.to > from) return true;
        }
        return false;
      };
      for (let q = 0; q < 20; q++) {
        const from = next(70);
        const to = from + next(12) - 3;
        expect(set.overlaps(from, to), `${JSON.stringify(set.ranges)} ${from} ${to}`).toBe(
          walk(from, to),
        );
      }
    }
  });

  /** Math spans found by asking the code ranges about every position. */
  function mathSpansByLookup(text: string, code: RangeSet): MathSpan[] {
    const out: MathSpan[] = [];
    let i = 0;
    while (i < text.length) {
      const inCode = code.find(i);
      if (inCode) {
        i = inCode.to;
        continue;
      }
      if (i === 0 || text[i - 1] === "\n") {
        const block = blockMathAt(text, i);
        if (block && !code.ranges.some((r) => r.from < block.to && r.to > block.from)) {
          out.push(block);
          i = block.to;
          continue;
        }
      }
      if (text[i] === "$" && !isEscaped(text, i)) {
        if (text[i + 1] === "$") {
          i += 2;
          while (text[i] === "$") i++;
          continue;
        }
        if (text[i - 1] !== "$") {
          const span = inlineMathAt(text, i, code);
          if (span) {
            out.push(span);
            i = span.to;
            continue;
          }
        }
      }
      i++;
    }
    return out;
  }

  test("math spans of generated texts", () => {
    const pieces = [
      "$x$",
      "$$",
      "$$\na\n$$",
      "`$a$`",
      "```\n$b$\n```",
      "\\$",
      " ",
      "\n",
      "\n\n",
      "y",
      "$5",
      "``",
    ];
    for (let round = 0; round < 300; round++) {
      const text = Array.from({ length: 1 + next(30) }, () => pieces[next(pieces.length)]).join("");
      const code = codeRegions(text);
      expect(mathSpans(text, code), JSON.stringify(text)).toEqual(mathSpansByLookup(text, code));
    }
  });
});
