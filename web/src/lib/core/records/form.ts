import { ApiRequestError, displayMessage } from "../api/errors";

/**
 * How the service's refusal reaches a form: field errors whose first path segment (after the
 * form's aliases) names one of the form's fields go under that field; the messages of all others
 * are joined into the form-level error; without field errors the message is the form-level error.
 */
export interface MappedErrors {
  fields: Record<string, string>;
  form: string | undefined;
}

export function mapSubmitError(
  error: unknown,
  formFields: readonly string[],
  aliases: Record<string, string> = {},
): MappedErrors {
  if (error instanceof ApiRequestError) {
    if (error.errors.length === 0) return { fields: {}, form: error.message };
    const fields: Record<string, string> = {};
    const rest: string[] = [];
    for (const fe of error.errors) {
      const first = fe.field.split("/")[0];
      const name = aliases[first] ?? first;
      if (formFields.includes(name)) {
        if (!(name in fields)) fields[name] = fe.message;
      } else rest.push(fe.message);
    }
    return { fields, form: rest.length ? rest.join(" ") : undefined };
  }
  if (error instanceof Error) return { fields: {}, form: displayMessage(error) };
  return { fields: {}, form: "An unknown error has occurred." };
}

/** The heading of the error summary at the top of a form after a failed submit. */
export function summaryHeading(fieldCount: number, formError?: string): string {
  if (fieldCount === 0) return formError ?? "";
  return fieldCount === 1
    ? "1 problem — fix the highlighted field"
    : `${fieldCount} problems — fix the highlighted fields`;
}
