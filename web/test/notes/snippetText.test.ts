import { describe, expect, it } from "vitest";
import { cleanSnippet } from "../../src/notes/dialogs/snippetText";

const ID = "0b0e5a52-8a43-4d0e-9c53-0f6a2f8f1a11";
const OTHER = "ffffffff-8a43-4d0e-9c53-0f6a2f8f1a11";
const titles = (id: string) => (id === ID ? "Linear algebra" : undefined);
/** Markers shown as brackets, so a table row reads as the snippet does. */
const shown = (s: string) => s.replace(/\u0001/g, "[").replace(/\u0002/g, "]");

describe("search snippets", () => {
  it.each([
    ["a mention", `see @[${ID}] for \u0001proofs\u0002`, `see Linear algebra for [proofs]`],
    ["an alias", `see @[${ID}|\u0001LA\u0002] now`, `see [LA] now`],
    ["a heading", `see @[${ID}#Eigen values]`, `see Linear algebra › Eigen values`],
    ["an unknown note", `see @[${OTHER}]`, `see Unknown note`],
    [
      "a match inside the id",
      `see @[${ID.replace("8a43", "\u00018a43\u0002")}] x`,
      `see Linear algebra x`,
    ],
    ["emphasis", `**\u0001bold\u0002** and _it_ and \`code\``, `[bold] and it and code`],
    ["arithmetic stays", `2 * 3 = \u00016\u0002`, `2 * 3 = [6]`],
    ["snake_case stays", `a snake_case \u0001name\u0002`, `a snake_case [name]`],
    ["a heading and a quote", `# \u0001Title\u0002 > quoted ~~gone~~`, `[Title] quoted gone`],
    ["a link", `[the \u0001site\u0002](https://example.org/x) end`, `the [site] end`],
    ["a task", `- [x] \u0001done\u0002 ^abc-1`, `[done]`],
    ["a mention cut at the end", `\u0001word\u0002 then @[${ID.slice(0, 10)}`, `[word] then …`],
    ["a mention cut at the start", `…${ID.slice(20)}] \u0001word\u0002`, `… [word]`],
  ])("%s", (_name, snippet, want) => {
    expect(shown(cleanSnippet(snippet, titles))).toBe(want);
  });
});
