import { beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../memoryStorage";
import { clearUnsaved, readUnsaved, writeUnsaved } from "../../src/diagrams/saving/deviceRecords";
import { resetStorageStateForTests } from "../../src/lib/core/storage";

const scene = (...elements: { id: string; version: number; x?: number }[]) =>
  JSON.stringify({
    type: "excalidraw",
    elements: elements.map((e) => ({
      type: "rectangle",
      width: 10,
      height: 10,
      versionNonce: 1,
      ...e,
    })),
  });
const ids = (text: string | null) =>
  (JSON.parse(text!).elements as { id: string; version: number }[]).map(
    (e) => `${e.id}@${e.version}`,
  );

describe("the unsaved record two tabs share", () => {
  beforeEach(() => {
    vi.stubGlobal("localStorage", new MemoryStorage());
    resetStorageStateForTests();
  });

  it("merges each tab's write into the record", () => {
    writeUnsaved("d", scene({ id: "a", version: 2 }));
    writeUnsaved("d", scene({ id: "b", version: 3 }));
    expect(ids(readUnsaved("d")).sort()).toEqual(["a@2", "b@3"]);
  });

  it("is removed by a save only when it holds nothing newer than that save", () => {
    writeUnsaved("d", scene({ id: "a", version: 2 }, { id: "b", version: 5 }));
    // Tab one saved a@2 but knows b only at version 4: tab two's b@5 stays.
    clearUnsaved("d", scene({ id: "a", version: 2 }, { id: "b", version: 4 }));
    expect(readUnsaved("d")).not.toBeNull();
    clearUnsaved("d", scene({ id: "a", version: 2 }, { id: "b", version: 5 }));
    expect(readUnsaved("d")).toBeNull();
  });

  it("says when the device refused the write", () => {
    vi.stubGlobal("localStorage", {
      getItem: () => null,
      setItem: () => {
        throw new DOMException("full", "QuotaExceededError");
      },
      removeItem: () => {},
    });
    expect(writeUnsaved("d", scene({ id: "a", version: 1 }))).toBe(false);
  });
});
