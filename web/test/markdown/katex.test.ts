import katex from "katex";
import { describe, expect, test } from "vitest";
import {
  formulaTooLargeMessage,
  isInertMathHtml,
  mathErrorMessage,
  typesetWith,
} from "../../src/markdown/katex";

describe("typesetting", () => {
  test("a formula typesets to HTML and MathML", () => {
    const r = typesetWith(katex, "x^2", false);
    expect(r.ok).toBe(true);
    if (r.ok) expect(r.html).toContain("<math");
  });

  test.each([
    ["", "The formula is empty."],
    ["   ", "The formula is empty."],
    ["x".repeat(10_001), "The formula is too large to render (more than 10,000 characters)."],
  ])("%#: %s", (tex, message) =>
    expect(typesetWith(katex, tex, true)).toEqual({ ok: false, message }),
  );

  test("a parse error loses its prefix and underline marks", () => {
    const r = typesetWith(katex, "\\frac{", false);
    expect(r.ok).toBe(false);
    if (!r.ok) {
      expect(r.message).not.toMatch(/^(KaTeX parse error|ParseError)/);
      expect(r.message).not.toMatch(/\u0332/);
      expect([...r.message].length).toBeLessThanOrEqual(200);
    }
  });

  test.each([
    "\\href{javascript:alert(1)}{x}",
    "\\url{javascript:alert(1)}",
    "\\htmlClass{x}{y}",
    "\\includegraphics{https://e.example/a.png}",
  ])("untrusted commands make no link or image: %s", (tex) => {
    const r = typesetWith(katex, tex, false);
    if (r.ok) expect(isInertMathHtml(r.html)).toBe(true);
    if (r.ok) expect(r.html).not.toMatch(/javascript:|<img|<a\s/);
  });

  test("expansion and size limits hold", () => {
    const bomb =
      "\\def\\a{xx}\\def\\b{\\a\\a\\a\\a}\\def\\c{\\b\\b\\b\\b}\\def\\d{\\c\\c\\c\\c}\\d\\d\\d\\d";
    expect(typesetWith(katex, bomb, false).ok).toBe(false);
  });

  test("messages", () => {
    expect(
      mathErrorMessage(new Error("KaTeX parse error: Expected 'EOF', got '}' at position 2: x}̲")),
    ).toBe("Expected 'EOF', got '}' at position 2: x}");
    expect(mathErrorMessage(new Error(""))).toBe("The formula could not be displayed.");
    expect(mathErrorMessage(new Error("a  \n b" + "c".repeat(300)))).toHaveLength(200);
    expect(formulaTooLargeMessage()).toBe(
      "The formula is too large to render (more than 10,000 characters).",
    );
  });

  test("output check", () => {
    expect(isInertMathHtml('<span class="katex">x</span>')).toBe(true);
    expect(isInertMathHtml('<a href="javascript:x">x</a>')).toBe(false);
    expect(isInertMathHtml('<span onclick="x">x</span>')).toBe(false);
  });
});
