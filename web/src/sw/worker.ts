/**
 * The service worker's logic, apart from the global it runs in: each build's files are cached
 * as a unit under "quorvantis-build-<id>", the two newest older builds stay reachable, and the
 * API is never touched.
 */
export interface BuildManifest {
  build: string;
  core: string[];
  deferred: string[];
  onDemand: string[];
}

export interface WorkerDeps {
  manifest: BuildManifest;
  caches: CacheStorage;
  fetch: (request: Request | string, init?: RequestInit) => Promise<Response>;
  origin: string;
}

export const SHELL = "/";
const PREFIX = "quorvantis-build-";
const STRAIGHT_TO_NETWORK = /^\/(?:api|objects)\//;
const KEPT_OLDER = 2;

export function cacheName(build: string): string {
  return PREFIX + build;
}

/** Paths under /assets/ that a page references, up to a quote, apostrophe, space, ")" or ">". */
export function referencedAssets(html: string): string[] {
  const found = new Set<string>();
  for (const m of html.matchAll(/\/assets\/[^"'\s)>]+/g)) found.add(m[0]);
  return [...found];
}

function isHtml(response: Response): boolean {
  return (response.headers.get("Content-Type") ?? "").toLowerCase().includes("text/html");
}

export function createWorker(deps: WorkerDeps) {
  const { manifest } = deps;
  const own = cacheName(manifest.build);
  const precached = new Set([...manifest.core, ...manifest.deferred, ...manifest.onDemand]);

  /** A file from the network, bypassing the HTTP cache, refusing the shell in a file's place. */
  async function fetchFile(path: string): Promise<Response> {
    const response = await deps.fetch(new Request(deps.origin + path, { cache: "no-store" }));
    if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
    if (path !== SHELL && !path.endsWith(".html") && isHtml(response))
      throw new Error(`${path}: missing (the host answered with the app shell)`);
    return response;
  }

  async function install(): Promise<void> {
    const shell = await fetchFile(SHELL);
    const html = await shell.clone().text();
    const referenced = referencedAssets(html);
    if (referenced.length === 0 || referenced.some((p) => !precached.has(p)))
      throw new Error("The app shell is from another build");
    const cache = await deps.caches.open(own);
    try {
      await cache.put(SHELL, shell);
      const queue = manifest.core.slice();
      const worker = async () => {
        for (let path = queue.shift(); path !== undefined; path = queue.shift()) {
          const response = await fetchFile(path);
          await cache.put(path, response);
        }
      };
      await Promise.all(Array.from({ length: 8 }, worker));
    } catch (error) {
      await deps.caches.delete(own);
      throw error;
    }
  }

  /** Keeps this build's cache and the two newest other builds' caches. */
  async function activate(): Promise<void> {
    try {
      const names = await deps.caches.keys();
      const others = names.filter((n) => n !== own && n.startsWith(PREFIX));
      const keep = new Set([own, ...others.slice(-KEPT_OLDER)]);
      await Promise.all(
        names.filter((n) => !keep.has(n)).map((n) => deps.caches.delete(n).catch(() => false)),
      );
    } catch {
      /* a failed clean-up only costs space */
    }
  }

  async function precacheDeferred(): Promise<void> {
    const cache = await deps.caches.open(own);
    for (const path of manifest.deferred) {
      try {
        if (await cache.match(path)) continue;
        await cache.put(path, await fetchFile(path));
      } catch {
        /* fetched on first use instead */
      }
    }
  }

  /** This build's cache first, then the kept older builds, newest first. */
  async function lookup(path: string): Promise<Response | undefined> {
    const names = await deps.caches.keys();
    const order = [own, ...names.filter((n) => n !== own && n.startsWith(PREFIX)).reverse()];
    for (const name of order) {
      if (!names.includes(name)) continue;
      const cache = await deps.caches.open(name);
      const hit = await cache.match(path);
      if (hit) return hit;
    }
    return undefined;
  }

  /** The answer for a request, or undefined to leave it to the network. */
  function respond(request: Request): Promise<Response> | undefined {
    if (request.method !== "GET") return undefined;
    const url = new URL(request.url);
    // The API and the embedded file store's signed addresses (a file opened in a tab is a
    // navigation to one) always reach the network.
    if (url.origin !== deps.origin || STRAIGHT_TO_NETWORK.test(url.pathname)) return undefined;
    const path = url.pathname;
    if (request.mode === "navigate") {
      const last = path.split("/").pop() ?? "";
      if (/\.[^.]+$/.test(last) && !last.endsWith(".html")) return undefined;
      return lookup(SHELL).then((hit) => hit ?? deps.fetch(request));
    }
    if (!precached.has(path) && !path.startsWith("/assets/")) return undefined;
    return (async () => {
      const hit = await lookup(path);
      if (hit) return hit;
      const response = await deps.fetch(request);
      if (path.startsWith("/assets/") && isHtml(response))
        return new Response(null, { status: 404, statusText: "Not Found" });
      if (response.ok && precached.has(path)) {
        const copy = response.clone();
        deps.caches
          .open(own)
          .then((c) => c.put(path, copy))
          .catch(() => {});
      }
      return response;
    })();
  }

  return { install, activate, precacheDeferred, respond, cacheName: own };
}
