import { EditorView, WidgetType } from "@codemirror/view";
import { fillDiagram, openHowOf } from "../markdown/enhance";
import { typeset } from "../markdown/katex";
import { render } from "../markdown/render";
import type { CalloutType } from "../markdown/callouts";
import type { ImageSource } from "../markdown/images";
import type { MentionState } from "../markdown/titles";
import { noteEditorHost } from "./context";
import { toggleCalloutFold } from "./folding";

/** The widgets of Live Preview. Each compares by content so unchanged ones are kept. */

export class MentionWidget extends WidgetType {
  constructor(
    readonly noteId: string,
    readonly text: string,
    readonly state: MentionState,
    readonly tooltip: string | undefined,
    readonly target: string | undefined,
  ) {
    super();
  }
  eq(o: MentionWidget) {
    return (
      o.noteId === this.noteId &&
      o.text === this.text &&
      o.state === this.state &&
      o.target === this.target
    );
  }
  toDOM(view: EditorView) {
    const span = document.createElement("span");
    span.className = "mention cm-mention" + (this.state === "live" ? "" : " mention-" + this.state);
    span.textContent = this.text;
    span.dataset.noteId = this.noteId;
    span.setAttribute("aria-label", this.text);
    if (this.tooltip) span.title = this.tooltip;
    if (this.state === "live" || this.state === "trashed") {
      span.setAttribute("role", "link");
      span.addEventListener("mousedown", (e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        view.state
          .facet(noteEditorHost)
          .openMention?.(this.noteId, openHowOf(e), this.target, this.state);
      });
    }
    return span;
  }
  ignoreEvent() {
    return true;
  }
}

export class BulletWidget extends WidgetType {
  eq() {
    return true;
  }
  toDOM() {
    const span = document.createElement("span");
    span.className = "cm-bullet";
    span.textContent = "•";
    return span;
  }
}

export class CheckboxWidget extends WidgetType {
  constructor(readonly checked: boolean) {
    super();
  }
  eq(o: CheckboxWidget) {
    return o.checked === this.checked;
  }
  toDOM(view: EditorView) {
    const box = document.createElement("input");
    box.type = "checkbox";
    box.className = "cm-task";
    box.checked = this.checked;
    box.setAttribute("aria-label", this.checked ? "Done" : "Not done");
    box.addEventListener("mousedown", (e) => {
      e.preventDefault();
      // The widget may cover the list marker too: the box is the first `[ ]` from here.
      const pos = view.posAtDOM(box);
      const line = view.state.doc.lineAt(pos);
      const m = /\[[ xX]\]/.exec(line.text.slice(pos - line.from));
      if (!m) return;
      const at = pos + m.index + 1;
      view.dispatch({ changes: { from: at, to: at + 1, insert: this.checked ? " " : "x" } });
    });
    return box;
  }
  ignoreEvent() {
    return true;
  }
}

export class RuleWidget extends WidgetType {
  eq() {
    return true;
  }
  toDOM() {
    const hr = document.createElement("hr");
    hr.className = "cm-rule";
    return hr;
  }
}

export class ImageWidget extends WidgetType {
  constructor(
    readonly source: ImageSource,
    readonly alt: string,
    readonly width?: number,
    readonly height?: number,
  ) {
    super();
  }
  eq(o: ImageWidget) {
    return (
      JSON.stringify(o.source) === JSON.stringify(this.source) &&
      o.alt === this.alt &&
      o.width === this.width &&
      o.height === this.height
    );
  }
  toDOM(view: EditorView) {
    const img = document.createElement("img");
    img.className = "cm-image";
    img.alt = this.alt;
    img.loading = "lazy";
    img.decoding = "async";
    img.referrerPolicy = "no-referrer";
    if (this.width) img.width = this.width;
    if (this.height) img.height = this.height;
    const fail = () => {
      const span = document.createElement("span");
      span.className = "image-unavailable";
      span.textContent = "Image unavailable" + (this.alt ? ": " + this.alt : "");
      img.replaceWith(span);
    };
    img.addEventListener("error", fail, { once: true });
    if (this.source.kind === "https") img.src = this.source.url;
    else {
      const fileUrl = view.state.facet(noteEditorHost).fileUrl;
      if (!fileUrl) queueMicrotask(fail);
      else fileUrl(this.source.fileId).then((u) => (img.src = u), fail);
    }
    const wrap = document.createElement("span");
    wrap.className = "cm-image-wrap";
    wrap.append(img);
    return wrap;
  }
  ignoreEvent() {
    return false;
  }
}

export class MathWidget extends WidgetType {
  constructor(
    readonly tex: string,
    readonly display: boolean,
  ) {
    super();
  }
  eq(o: MathWidget) {
    return o.tex === this.tex && o.display === this.display;
  }
  toDOM() {
    const el = document.createElement(this.display ? "div" : "span");
    el.className = this.display ? "cm-math-block math-display" : "cm-math math-inline";
    el.textContent = this.tex;
    void typeset(this.display ? this.tex.trim() : this.tex, this.display).then((r) => {
      if (r.ok) el.innerHTML = r.html;
      else {
        const chip = document.createElement("span");
        chip.className = "math-error-chip";
        chip.textContent = "Math error: " + r.message;
        chip.title = r.message;
        const code = document.createElement("code");
        code.textContent = this.display ? this.tex : this.tex.slice(0, 500);
        el.replaceChildren(chip, " ", code);
      }
    });
    return el;
  }
  get estimatedHeight() {
    return this.display ? 48 : -1;
  }
  ignoreEvent() {
    return false;
  }
}

export class DiagramWidget extends WidgetType {
  constructor(readonly source: string) {
    super();
  }
  eq(o: DiagramWidget) {
    return o.source === this.source;
  }
  toDOM() {
    const box = document.createElement("div");
    box.className = "cm-diagram diagram";
    void fillDiagram(box, this.source);
    return box;
  }
  get estimatedHeight() {
    return 200;
  }
}

export class TableWidget extends WidgetType {
  constructor(readonly source: string) {
    super();
  }
  eq(o: TableWidget) {
    return o.source === this.source;
  }
  toDOM() {
    const box = document.createElement("div");
    box.className = "cm-table markdown";
    // The same safe renderer as read-only notes: the table's cells are user markdown.
    box.innerHTML = render(this.source);
    return box;
  }
}

export class CalloutMarkerWidget extends WidgetType {
  constructor(
    readonly type: CalloutType,
    readonly foldable: boolean,
    readonly folded: boolean,
  ) {
    super();
  }
  eq(o: CalloutMarkerWidget) {
    return o.type === this.type && o.foldable === this.foldable && o.folded === this.folded;
  }
  toDOM(view: EditorView) {
    const span = document.createElement("span");
    span.className = "cm-callout-marker callout-title";
    if (this.foldable) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "cm-callout-fold";
      button.textContent = this.folded ? "▸" : "▾";
      button.setAttribute("aria-label", this.folded ? "Expand callout" : "Collapse callout");
      button.title = this.folded ? "Expand callout" : "Collapse callout";
      button.addEventListener("mousedown", (e) => {
        e.preventDefault();
        toggleCalloutFold(view, view.posAtDOM(span));
      });
      span.append(button);
    }
    return span;
  }
  ignoreEvent() {
    return true;
  }
}
