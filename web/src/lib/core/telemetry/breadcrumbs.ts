/** The ring of the last 20 steps that led up to an error report. */
export type Breadcrumb =
  | { type: "click"; at: string; role: string; name: string | null }
  | { type: "route"; at: string; route: string }
  | {
      type: "api";
      at: string;
      method: string;
      route: string;
      status: number | null;
      code: string | null;
    };

const LIMIT = 20;
const ring: Breadcrumb[] = [];

export function addBreadcrumb(crumb: Breadcrumb): void {
  ring.push(crumb);
  while (ring.length > LIMIT) ring.shift();
}

export function breadcrumbs(): Breadcrumb[] {
  return ring.slice();
}

/** Records an API call by its path template, never the filled-in path. */
export function recordApiCall(
  method: string,
  template: string,
  status?: number,
  code?: string,
): void {
  addBreadcrumb({
    type: "api",
    at: new Date().toISOString(),
    method,
    route: template,
    status: status ?? null,
    code: code ?? null,
  });
}
