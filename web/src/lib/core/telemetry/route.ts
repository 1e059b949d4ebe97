/** The pattern of the deepest matched route, as the route tracker last recorded it. */
let route: string | null = null;
let firstRoute: string | null = null;

export function setCurrentRoute(pattern: string): void {
  route = pattern;
  if (firstRoute === null) firstRoute = pattern;
}

export function currentRoute(): string | null {
  return route;
}

export function firstRouteOfLoad(): string | null {
  return firstRoute;
}
