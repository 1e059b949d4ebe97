import { fitnessApi } from "./api";
import type { Exercise } from "./types";

/** Exercises by id: de-duplicated, sorted, asked for in chunks of 100, in parallel. */
export async function fetchExercisesByIds(
  ids: readonly string[],
  fetchPage: (chunk: string[]) => Promise<{ items: Exercise[] }> = (chunk) =>
    fitnessApi.exercises({ query: { ids: chunk.join(","), limit: chunk.length } }),
): Promise<Exercise[]> {
  const unique = [...new Set(ids)].sort();
  const chunks: string[][] = [];
  for (let i = 0; i < unique.length; i += 100) chunks.push(unique.slice(i, i + 100));
  const pages = await Promise.all(chunks.map(fetchPage));
  return pages.flatMap((p) => p.items);
}
