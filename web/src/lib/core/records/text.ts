/** Length limits count Unicode code points: an emoji outside the BMP is one character. */
export function codePointLength(text: string): number {
  let n = 0;
  for (const _ of text) n++;
  return n;
}

export function atMostMessage(limit: number): string {
  return `Must be at most ${limit} characters`;
}

export const limits = {
  shortName: 100,
  longText: 10000,
  noteBody: 500000,
  largestRepeat: 1000,
  longestAnswer: 1000,
  oneWeekSeconds: 604800,
  pageSize: 50,
  walkPageSize: 100,
  walkPageLimit: 100,
} as const;

/** A person's display name: the trimmed name, or the e-mail address when it is empty. */
export function displayName(person: { name?: string | null; email: string }): string {
  const name = (person.name ?? "").trim();
  return name !== "" ? name : person.email;
}
