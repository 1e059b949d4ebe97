/** One page of a list operation. */
export interface Page<T> {
  items: T[];
  nextCursor: string | null;
}

export type PageLoader<T> = (cursor: string | undefined, limit: number) => Promise<Page<T>>;

/** Walks every page of a list, 100 records a page, refusing endless or looping walks. */
export async function collectAllPages<T>(load: PageLoader<T>, maxPages = 100): Promise<T[]> {
  const items: T[] = [];
  let cursor: string | undefined;
  for (let page = 0; ; page++) {
    if (page >= maxPages) throw new Error(`The list has more than ${maxPages} pages`);
    const result = await load(cursor, 100);
    items.push(...result.items);
    if (result.nextCursor === null || result.nextCursor === undefined) return items;
    if (result.nextCursor === cursor) throw new Error("A page points back to itself");
    cursor = result.nextCursor;
  }
}

/** The refusal of a view that can show only a bounded number of records at once. */
export function tooManyMessage(things: string, count: number, max: number): string {
  return `Too many ${things} to show at once (${count}, at most ${max}).`;
}
