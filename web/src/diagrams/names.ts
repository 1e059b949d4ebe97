/** The diagram name rule, as the service checks it: trimmed, 1 to 100 code points. */
export function checkDiagramName(value: string): string | undefined {
  const v = value.trim();
  if (!v) return "Give the diagram a name.";
  if ([...v].length > 100) return "Use at most 100 characters.";
  return undefined;
}

export const NEW_DIAGRAM_NAME = "Untitled diagram";
