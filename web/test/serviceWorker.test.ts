import { describe, expect, it } from "vitest";
import { cacheName, createWorker, referencedAssets, type BuildManifest } from "../src/sw/worker";

/** An in-memory CacheStorage: caches listed in creation order, as browsers do. */
class FakeCache {
  entries = new Map<string, Response>();
  failPuts = false;
  async match(req: RequestInfo | URL) {
    const key =
      typeof req === "string" ? req : new URL((req as Request).url ?? String(req)).pathname;
    return this.entries.get(key)?.clone();
  }
  async put(req: RequestInfo | URL, res: Response) {
    if (this.failPuts) throw new Error("quota");
    const key = typeof req === "string" ? req : new URL((req as Request).url).pathname;
    this.entries.set(key, res.clone());
  }
}
class FakeCaches {
  map = new Map<string, FakeCache>();
  async open(name: string) {
    if (!this.map.has(name)) this.map.set(name, new FakeCache());
    return this.map.get(name)! as unknown as Cache;
  }
  async keys() {
    return [...this.map.keys()];
  }
  async delete(name: string) {
    return this.map.delete(name);
  }
  async has(name: string) {
    return this.map.has(name);
  }
  async match() {
    return undefined;
  }
}

const ORIGIN = "https://app.example";
const shellHtml = (assets: string[]) =>
  `<!doctype html><script type="module" src="${assets[0]}"></script>${assets
    .slice(1)
    .map((a) => `<link rel="stylesheet" href='${a}'>`)
    .join("")}`;

/** A network of files by path; an unknown path answers with the shell, as the host does. */
function network(files: Record<string, string>, shell: string) {
  const requested: string[] = [];
  const fetch = async (r: Request | string) => {
    const path = new URL(typeof r === "string" ? r : r.url, ORIGIN).pathname;
    requested.push(path);
    if (path === "/" || !(path in files))
      return new Response(shell, { headers: { "Content-Type": "text/html" } });
    if (files[path] === "500") return new Response("", { status: 500 });
    return new Response(files[path], { headers: { "Content-Type": "text/javascript" } });
  };
  return { fetch, requested };
}

function setup(build = "aaaaaaaaaaaaaaaa", extra: Partial<BuildManifest> = {}) {
  const manifest: BuildManifest = {
    build,
    core: [
      "/assets/index-1.js",
      "/assets/boot-1.css",
      "/assets/page-1.js",
      "/manifest.webmanifest",
    ],
    deferred: ["/assets/graph-1.wasm"],
    onDemand: [],
    ...extra,
  };
  const files: Record<string, string> = Object.fromEntries(
    [...manifest.core, ...manifest.deferred].map((p) => [p, `file ${p}`]),
  );
  const net = network(files, shellHtml(["/assets/index-1.js", "/assets/boot-1.css"]));
  const caches = new FakeCaches();
  const worker = createWorker({
    manifest,
    caches: caches as unknown as CacheStorage,
    fetch: net.fetch,
    origin: ORIGIN,
  });
  return { manifest, files, net, caches, worker };
}

const get = (path: string, mode: RequestMode = "no-cors") => {
  const r = new Request(ORIGIN + path);
  Object.defineProperty(r, "mode", { value: mode });
  return r;
};

describe("install", () => {
  it("stores the shell and every core file in this build's cache", async () => {
    const { worker, caches, manifest } = setup();
    await worker.install();
    const cache = caches.map.get(cacheName(manifest.build))!;
    expect([...cache.entries.keys()].sort()).toEqual(["/", ...manifest.core].sort());
  });

  it("fails when the shell references a file of another build, leaving no cache", async () => {
    const { worker, caches } = setup("bbbbbbbbbbbbbbbb", {
      core: ["/assets/index-2.js", "/manifest.webmanifest"],
    });
    await expect(worker.install()).rejects.toThrow("The app shell is from another build");
    expect(caches.map.size).toBe(0);
  });

  it("is all or nothing: one missing file deletes the build's cache", async () => {
    const { worker, caches, files } = setup();
    delete files["/assets/page-1.js"];
    await expect(worker.install()).rejects.toThrow(
      "/assets/page-1.js: missing (the host answered with the app shell)",
    );
    expect(caches.map.size).toBe(0);
  });

  it("fails on a status outside 2xx", async () => {
    const { worker, files } = setup();
    files["/assets/page-1.js"] = "500";
    await expect(worker.install()).rejects.toThrow("/assets/page-1.js: HTTP 500");
  });

  it("finds asset references up to quotes, spaces and brackets", () => {
    expect(
      referencedAssets(
        `<a href="/assets/a.js"> url(/assets/b.woff2) '/assets/c.css' /assets/d.js>`,
      ),
    ).toEqual(["/assets/a.js", "/assets/b.woff2", "/assets/c.css", "/assets/d.js"]);
  });
});

describe("activate", () => {
  it("keeps this build's cache and the two newest older ones", async () => {
    const { worker, caches, manifest } = setup();
    for (const old of ["1", "2", "3"]) await caches.open(cacheName(old.repeat(16)));
    await caches.open("someone-else");
    await worker.install();
    await worker.activate();
    expect(await caches.keys()).toEqual([
      cacheName("2".repeat(16)),
      cacheName("3".repeat(16)),
      cacheName(manifest.build),
    ]);
  });
});

describe("answering requests", () => {
  it("never touches the API or other origins, nor other methods", async () => {
    const { worker } = setup();
    await worker.install();
    expect(worker.respond(get("/api/iam/me"))).toBeUndefined();
    expect(worker.respond(get("/api/iam/verify?token=x", "navigate"))).toBeUndefined();
    // A file opened in a tab: the embedded store's signed address, never the app's shell.
    expect(worker.respond(get("/objects/ab/cdef?expires=1&sig=x", "navigate"))).toBeUndefined();
    expect(worker.respond(get("/objects/ab/cdef?expires=1&sig=x"))).toBeUndefined();
    expect(worker.respond(new Request("https://other.example/assets/index-1.js"))).toBeUndefined();
    expect(
      worker.respond(new Request(ORIGIN + "/assets/index-1.js", { method: "POST" })),
    ).toBeUndefined();
  });

  it("answers navigations with the cached shell, and real files go to the network", async () => {
    const { worker, net } = setup();
    await worker.install();
    const before = net.requested.length;
    const answer = await worker.respond(get("/iam/verify?token=abc", "navigate"))!;
    expect(await answer.text()).toContain("/assets/index-1.js");
    expect(net.requested.length).toBe(before);
    expect(worker.respond(get("/export.zip", "navigate"))).toBeUndefined();
    expect(worker.respond(get("/page.html", "navigate"))).toBeDefined();
  });

  it("finds an old build's lazy chunk after a deploy removed it from the server", async () => {
    const old = setup("1111111111111111");
    await old.worker.install();
    const fresh = createWorker({
      manifest: {
        build: "2222222222222222",
        core: ["/assets/index-2.js"],
        deferred: [],
        onDemand: [],
      },
      caches: old.caches as unknown as CacheStorage,
      fetch: network({ "/assets/index-2.js": "new" }, shellHtml(["/assets/index-2.js"])).fetch,
      origin: ORIGIN,
    });
    await fresh.install();
    await fresh.activate();
    const answer = await fresh.respond(get("/assets/page-1.js"))!;
    expect(await answer.text()).toBe("file /assets/page-1.js");
  });

  it("turns an HTML answer for a missing asset into an empty 404", async () => {
    const { worker } = setup();
    await worker.install();
    const answer = await worker.respond(get("/assets/gone-9.js"))!;
    expect([answer.status, answer.statusText, await answer.text()]).toEqual([404, "Not Found", ""]);
  });

  it("stores a precached file on first use without letting a storage failure fail it", async () => {
    const { worker, caches, manifest } = setup();
    await worker.install();
    const cache = caches.map.get(cacheName(manifest.build))!;
    cache.failPuts = true;
    const answer = await worker.respond(get("/assets/graph-1.wasm"))!;
    expect(await answer.text()).toBe("file /assets/graph-1.wasm");
  });

  it("precaches deferred files on request, skipping failures", async () => {
    const { worker, caches, manifest, files } = setup("aaaaaaaaaaaaaaaa", {
      deferred: ["/assets/graph-1.wasm", "/assets/other-1.wasm"],
    });
    delete files["/assets/other-1.wasm"];
    await worker.install();
    await worker.precacheDeferred();
    const cache = caches.map.get(cacheName(manifest.build))!;
    expect(cache.entries.has("/assets/graph-1.wasm")).toBe(true);
    expect(cache.entries.has("/assets/other-1.wasm")).toBe(false);
  });
});
