// The docs test loads every area's command module, and with them the editor's: its view
// library reads a few document members when it loads. The markdown support gives the
// document; this gives the rest.
import "../markdown/support/entities";

const doc = (globalThis as unknown as { document: Record<string, unknown> }).document;
doc.documentElement ??= { style: {} };
const g = globalThis as unknown as Record<string, unknown>;
g.window ??= globalThis;
g.history ??= {
  state: null,
  length: 1,
  replaceState(state: unknown) {
    (this as { state: unknown }).state = state;
  },
};
g.addEventListener ??= () => {};
g.removeEventListener ??= () => {};
