// CPU cost of a running timer: three tabs with a running pomodoro (the shell's clock and the
// timer page at four ticks a second) against three tabs of another account with no run, side
// by side in one chromium for the same time. Reports the browser's task durations per side.
import { launchBrowser, newEmail, pageApi, signIn, startService } from "../../web/e2e/harness.mjs";

const seconds = Number(process.env.QV_BENCH_SECONDS ?? 60);
const service = await startService();
const browser = await launchBrowser();

async function side(tag, withRun) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const first = await context.newPage();
  await signIn(first, service, newEmail(tag));
  await pageApi(first, "POST", "/api/onboarding", { answers: {} });
  const pages = [first, await context.newPage(), await context.newPage()];
  const paths = ["/timers", "/account", "/metrics"];
  for (let i = 0; i < pages.length; i++) {
    await pages[i].goto(service.origin + paths[i]);
    await pages[i].locator("main h1").first().waitFor();
  }
  if (withRun) {
    await first.getByRole("button", { name: /Pomodoro/ }).click();
    await first.getByText("Focus · 1 of 4").waitFor();
  }
  const sessions = [];
  for (const p of pages) {
    const cdp = await context.newCDPSession(p);
    await cdp.send("Performance.enable");
    sessions.push(cdp);
  }
  return { context, pages, sessions };
}

const taskSeconds = async (sessions) => {
  let total = 0;
  for (const s of sessions) {
    const { metrics } = await s.send("Performance.getMetrics");
    total += metrics.find((m) => m.name === "TaskDuration").value;
  }
  return total;
};

try {
  const running = await side("bench-run", true);
  const idle = await side("bench-idle", false);
  const before = [await taskSeconds(running.sessions), await taskSeconds(idle.sessions)];
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = [await taskSeconds(running.sessions), await taskSeconds(idle.sessions)];
  const run = after[0] - before[0];
  const none = after[1] - before[1];
  const result = {
    seconds,
    tabs: 3,
    runningTaskSeconds: Number(run.toFixed(3)),
    idleTaskSeconds: Number(none.toFixed(3)),
    ratio: Number((run / Math.max(none, 1e-3)).toFixed(2)),
    runningCpuShare: Number(((run / seconds) * 100).toFixed(2)) + "%",
  };
  console.log(JSON.stringify(result, null, 2));
} finally {
  await browser.close();
  await service.stop();
}
