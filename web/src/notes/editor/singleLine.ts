/** A title field's text with line breaks (from pasting) made spaces, written back if changed. */
export function singleLine(field: HTMLTextAreaElement | HTMLInputElement): string {
  const value = field.value.replace(/[\r\n]+/g, " ");
  if (value !== field.value) field.value = value;
  return value;
}
