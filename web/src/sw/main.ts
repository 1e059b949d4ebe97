/// <reference lib="webworker" />
import { createWorker, type BuildManifest } from "./worker";

declare const __BUILD_MANIFEST__: BuildManifest;
declare const self: ServiceWorkerGlobalScope;

const worker = createWorker({
  manifest: __BUILD_MANIFEST__,
  caches: self.caches,
  fetch: (r, init) => self.fetch(r, init),
  origin: self.location.origin,
});

self.addEventListener("install", (event) => event.waitUntil(worker.install()));

self.addEventListener("activate", (event) =>
  event.waitUntil(worker.activate().then(() => self.clients.claim())),
);

self.addEventListener("message", (event) => {
  const type = (event.data as { type?: string } | null)?.type;
  if (type === "skip-waiting") void self.skipWaiting();
  else if (type === "precache-deferred") event.waitUntil(worker.precacheDeferred());
});

self.addEventListener("fetch", (event) => {
  const answer = worker.respond(event.request);
  if (answer) event.respondWith(answer);
});
