/**
 * The entry script: the date-time polyfill first, and only where the runtime lacks the API,
 * then the application code.
 */
async function start(): Promise<void> {
  if (typeof (globalThis as { Temporal?: unknown }).Temporal === "undefined") {
    await import("temporal-polyfill/global");
  }
  const { boot } = await import("./boot");
  boot();
}

void start();
