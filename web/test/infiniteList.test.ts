import { describe, expect, it } from "vitest";
import { createRoot, createSignal } from "solid-js";
import { useInfiniteList } from "../src/lib/core/cache/infinite";

const tick = () => new Promise((r) => setTimeout(r, 0));

/** A list of 5 records per filter, 2 a page, cursors being the next index. */
function setup() {
  const loads: string[] = [];
  return createRoot(() => {
    const [filter, setFilter] = createSignal("a");
    const list = useInfiniteList(async (f: string, cursor: string | undefined) => {
      loads.push(`${f}:${cursor ?? "first"}`);
      const from = Number(cursor ?? 0);
      const items = [0, 1, 2, 3, 4].slice(from, from + 2).map((i) => `${f}${i}`);
      return { items, nextCursor: from + 2 < 5 ? String(from + 2) : null };
    }, filter);
    return { list, setFilter, loads };
  });
}

describe("useInfiniteList", () => {
  it("appends pages by cursor until the last one", async () => {
    const { list } = setup();
    await tick();
    expect(list.items()).toEqual(["a0", "a1"]);
    await list.loadMore();
    await list.loadMore();
    expect(list.items()).toEqual(["a0", "a1", "a2", "a3", "a4"]);
    expect(list.hasMore()).toBe(false);
  });

  it("starts again from the first page when the filter changes", async () => {
    const { list, setFilter, loads } = setup();
    await tick();
    await list.loadMore();
    setFilter("b");
    await tick();
    expect(list.items()).toEqual(["b0", "b1"]);
    expect(loads).toEqual(["a:first", "a:2", "b:first"]);
  });

  it("uses a page fetched ahead instead of asking again", async () => {
    const { list, loads } = setup();
    await tick();
    list.prefetchMore();
    list.prefetchMore();
    await list.loadMore();
    expect(list.items()).toEqual(["a0", "a1", "a2", "a3"]);
    expect(loads).toEqual(["a:first", "a:2"]);
  });
});
