import { describe, expect, test } from "vitest";
import {
  diagramTooLargeMessage,
  keepSvgAttribute,
  keepSvgElement,
  renderDiagram,
} from "../../src/markdown/mermaid";

describe("diagram allowlist", () => {
  test.each([
    ["svg", true],
    ["g", true],
    ["clipPath", true],
    ["linearGradient", true],
    ["foreignObject", false],
    ["script", false],
    ["image", false],
    ["use", false],
    ["a", false],
    ["style", false],
    ["animate", false],
    ["set", false],
  ])("element %s", (name, keep) => expect(keepSvgElement(name)).toBe(keep));

  test.each([
    ["onload", "alert(1)", false],
    ["ONclick", "x", false],
    ["href", "#arrow", true],
    ["xlink:href", "#a.b:c-d_e", true],
    ["href", "https://e.example", false],
    ["xlink:href", "javascript:alert(1)", false],
    ["fill", "url(#grad)", true],
    ["fill", "url('#grad')", true],
    ["fill", "url(https://e.example/x)", false],
    ["style", "fill:red; stroke: url(#m)", true],
    ["style", "background:url(https://e.example)", false],
    ["style", "@import 'x'", false],
    ["style", "width: expression(alert(1))", false],
    ["style", "behavior: url(x.htc)", false],
    ["style", "-moz-binding: x", false],
    ["marker-end", "url(#arrowhead)", true],
    ["mask-url", "javascript:x", false],
    ["d", "M0 0L10 10", true],
    ["transform", "translate(1,2)", true],
    ["class", "data:x", false],
    ["x", "javascript:alert(1)", false],
  ])("attribute %s=%j", (name, value, keep) => expect(keepSvgAttribute(name, value)).toBe(keep));
});

describe("diagram limits", () => {
  test("the size message", () => {
    expect(diagramTooLargeMessage()).toBe(
      "The diagram is too large to render (more than 50,000 characters).",
    );
  });

  test.each([
    ["", "The diagram is empty."],
    [
      "graph TD\n" + "x".repeat(50_001 - 9),
      "The diagram is too large to render (more than 50,000 characters).",
    ],
  ])("%#", async (source, message) => {
    expect(await renderDiagram(source)).toEqual({ ok: false, message });
  });
});
