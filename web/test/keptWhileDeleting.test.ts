import { describe, expect, it } from "vitest";
import { createRoot, createSignal } from "solid-js";
import { keptWhileDeleting, useKeptWhileDeleting } from "../src/lib/core/cache/kept";

describe("kept while deleting", () => {
  function setup(fail: boolean) {
    return createRoot(() => {
      const [note, setNote] = createSignal<{ id: string } | undefined>({ id: "n1" });
      let finish!: () => void;
      const deletion = keptWhileDeleting(
        (id: string) =>
          new Promise<string>((resolve, reject) => {
            finish = () => (fail ? reject(new Error("refused")) : resolve(id));
          }),
      );
      const shown = useKeptWhileDeleting(note, deletion, (id) => id === "n1");
      return { note, setNote, deletion, shown, finish: () => finish() };
    });
  }

  it("keeps showing the record while its deletion runs, so no not-found flashes", async () => {
    const s = setup(false);
    const running = s.deletion("n1");
    s.setNote(undefined);
    expect(s.shown()).toEqual({ id: "n1" });
    s.finish();
    await running;
  });

  it("follows the current value again when the deletion fails", async () => {
    const s = setup(true);
    const running = s.deletion("n1");
    s.setNote(undefined);
    expect(s.shown()).toEqual({ id: "n1" });
    s.finish();
    await expect(running).rejects.toThrow("refused");
    expect(s.shown()).toBeUndefined();
  });

  it("ignores deletions of other records", () => {
    const s = setup(false);
    void s.deletion("n2");
    s.setNote(undefined);
    expect(s.shown()).toBeUndefined();
  });
});
