// Vitest hands Node the "browser" export condition, so the markdown parser's entity decoder
// loads its DOM build, which needs `document.createElement("i")`. This gives it one backed by
// the decoder's own Node build. Import it before anything that loads the renderer.
import { decodeNamedCharacterReference } from "../../../node_modules/decode-named-character-reference/index.js";

const g = globalThis as { document?: unknown };
if (g.document === undefined) {
  g.document = {
    createElement() {
      let html = "";
      return {
        set innerHTML(value: string) {
          html = value;
        },
        get textContent() {
          const decoded = decodeNamedCharacterReference(html.slice(1, -1));
          return decoded === false ? html : decoded;
        },
      };
    },
  };
}
