import { log } from "../telemetry/log";
import { reloadPage } from "../auth/leavePage";
import { showUpdateNotice } from "./noticeAction";

const HOUR = 3600000;
const QUARTER = 900000;

/** The service-worker update flow of a browser tab. */
export function startWebUpdateWatch(): void {
  window.addEventListener("vite:preloadError", (event) => {
    if (!navigator.onLine) return;
    event.preventDefault();
    showUpdateNotice("Quorvantis was updated.", "Reload", () => void reloadPage());
  });
  if (!("serviceWorker" in navigator)) return;
  const sw = navigator.serviceWorker;
  sw.addEventListener("message", (event) => {
    if (event.data && event.data.type === "sw-killed")
      showUpdateNotice("Quorvantis was repaired.", "Reload", () => void reloadPage());
  });
  sw.register("/sw.js")
    .then((registration) => watch(registration))
    .catch(() => {
      /* the app works without its worker */
    });
}

function offerWaiting(registration: ServiceWorkerRegistration): void {
  const waiting = registration.waiting;
  if (!waiting || !navigator.serviceWorker.controller) return;
  showUpdateNotice("A new version is ready.", "Update", () => {
    let done = false;
    const reload = () => {
      if (done) return;
      done = true;
      void reloadPage();
    };
    navigator.serviceWorker.addEventListener("controllerchange", reload, { once: true });
    setTimeout(reload, 15000);
    waiting.postMessage({ type: "skip-waiting" });
  });
}

function watch(registration: ServiceWorkerRegistration): void {
  offerWaiting(registration);
  registration.addEventListener("updatefound", () => {
    const installing = registration.installing;
    installing?.addEventListener("statechange", () => {
      if (installing.state === "installed") offerWaiting(registration);
    });
  });
  let lastCheck = Date.now();
  const check = () => {
    lastCheck = Date.now();
    registration.update().catch(() => {});
  };
  setInterval(check, HOUR);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible" && Date.now() - lastCheck > QUARTER) check();
  });
  navigator.serviceWorker.ready
    .then((ready) => {
      const post = () => ready.active?.postMessage({ type: "precache-deferred" });
      if ("requestIdleCallback" in window) requestIdleCallback(post, { timeout: 10000 });
      else setTimeout(post, 3000);
    })
    .catch((e) => log.warn(`Service worker not ready: ${String(e)}`));
}
