/** "1 file", "3 files", "20+ files": singular only for exactly one, open-ended counts plural. */
export function counted(
  count: number,
  noun: string,
  plural = `${noun}s`,
  openEnded = false,
): string {
  if (openEnded) return `${count}+ ${plural}`;
  return `${count} ${count === 1 ? noun : plural}`;
}
