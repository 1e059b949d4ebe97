import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { describe, expect, test } from "vitest";
import { noteDialect } from "../../src/editor/syntax";

const parser = markdown({ base: markdownLanguage, extensions: noteDialect }).language.parser;
const A = "0b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";

function nodes(text: string, names: string[]): string[] {
  const out: string[] = [];
  parser.parse(text).iterate({
    enter(n) {
      if (names.includes(n.name)) out.push(n.name + ":" + text.slice(n.from, n.to));
    },
  });
  return out;
}

describe("the dialect in the editor's parser", () => {
  test.each([
    [`see @[${A}#H|a] x`, ["Mention"], [`Mention:@[${A}#H|a]`]],
    [`word@[${A}]`, ["Mention"], []],
    [`\\@[${A}]`, ["Mention"], []],
    [`\`@[${A}]\``, ["Mention"], []],
    [`@[${A}x]`, ["Mention"], []],
    ["a ==b *c*== d", ["Highlight", "Emphasis"], ["Highlight:==b *c*==", "Emphasis:*c*"]],
    ["a == b== d", ["Highlight"], []],
    ["x %%hidden%% y", ["DialectComment"], ["DialectComment:%%hidden%%"]],
    ["$5 and $10", ["InlineMath"], []],
    ["a $x^2$ b", ["InlineMath"], ["InlineMath:$x^2$"]],
    ["`$x$`", ["InlineMath"], []],
    [
      "$$\na\nb\n$$\n\nafter",
      ["BlockMath", "Paragraph"],
      ["BlockMath:$$\na\nb\n$$", "Paragraph:after"],
    ],
    ["$$x$$", ["BlockMath"], ["BlockMath:$$x$$"]],
    ["$$\na\n\nb$$", ["BlockMath"], []],
    ["para ^abc-1\n", ["BlockId"], ["BlockId:^abc-1"]],
    ["para^abc\n", ["BlockId"], []],
    ["para ^abc more\n", ["BlockId"], []],
    ["```mermaid\ngraph TD\n```", ["CodeInfo"], ["CodeInfo:mermaid"]],
    ["| a |\n|---|\n| 1 |", ["Table"], ["Table:| a |\n|---|\n| 1 |"]],
    [
      "- [x] done ~~no~~",
      ["Task", "Strikethrough"],
      ["Task:[x] done ~~no~~", "Strikethrough:~~no~~"],
    ],
  ])("%j", (text, names, expected) => expect(nodes(text, names)).toEqual(expected));
});
