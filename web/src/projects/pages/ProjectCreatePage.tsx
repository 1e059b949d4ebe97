import { useNavigate } from "@solidjs/router";
import { Field, createForm } from "../../ui/form";
import { settingAt, useSettings } from "../../lib/core/prefs/preferences";
import { createProject } from "../data";
import "../projects.css";

/** The columns a new project starts with: the account's defaults, else the built-in three. */
export function defaultColumns(settings: Record<string, unknown>): string[] {
  const v = settingAt(settings, "projects.defaultStatuses");
  if (Array.isArray(v) && v.length > 0 && v.every((s) => typeof s === "string" && s.trim()))
    return v as string[];
  return ["To do", "Doing", "Done"];
}

/** /projects/create: asks only for a name; opens the new board. */
export default function ProjectCreatePage() {
  const navigate = useNavigate();
  const settings = useSettings();
  const form = createForm<{ name: string }>(
    {
      fields: { name: { label: "Name" } },
      validate: (v) => ({
        name: !v.name.trim()
          ? "Give the project a name"
          : [...v.name.trim()].length > 100
            ? "At most 100 characters"
            : undefined,
      }),
    },
    { name: "" },
  );
  return (
    <div class="page projects-form-page">
      <h1>New project</h1>
      <p class="muted">
        A project is a board of cards that move through columns; this one starts with{" "}
        {defaultColumns(settings()).join(", ")}. Change the defaults in Settings, or the columns
        later in the project.
      </p>
      <form
        class="stack"
        novalidate
        onSubmit={(e) => {
          e.preventDefault();
          void form.submit(async (v) => {
            const p = await createProject(v.name.trim());
            navigate(`/projects/${p.id}`);
          });
        }}
      >
        <form.ErrorSummary />
        <Field id={form.fieldId("name")} label="Name" error={form.errors.name}>
          {(a) => (
            <input
              {...a}
              value={form.values.name}
              onInput={(e) => form.set("name", e.currentTarget.value)}
            />
          )}
        </Field>
        <div class="row">
          <button type="submit" class="button primary" disabled={form.submitting()}>
            {form.submitting() ? "Saving…" : "Create project"}
          </button>
        </div>
      </form>
    </div>
  );
}
