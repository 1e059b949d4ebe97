/**
 * The links whose areas are part of this build, one file per area under ./tiles/ (each
 * exporting its link), so an area brings its tile with one file.
 */
const modules = import.meta.glob<{ default: string }>("./tiles/*.ts", { eager: true });

export const availableLinks: ReadonlySet<string> = new Set(
  Object.values(modules).map((m) => m.default),
);
