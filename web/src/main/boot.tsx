import { render } from "solid-js/web";
import { startTelemetry } from "../lib/core/telemetry";
import { captureInstallPrompt } from "../lib/core/install";
import { registerBackForwardCheck } from "../lib/core/auth/session";
import { sessionEndedTarget } from "../lib/core/auth/safeLocalPath";
import { setUnauthorizedHook } from "../lib/core/api/client";
import { leavePage } from "../lib/core/auth/leavePage";
import { isDesktop } from "../lib/core/runtime";
import { startDesktopUpdateWatch } from "../lib/core/updates/desktop";
import { startWebUpdateWatch } from "../lib/core/updates/web";
import { Root } from "./Root";
import "../ui/styles.css";

export function boot(): void {
  startTelemetry();
  captureInstallPrompt();
  const root = document.getElementById("root");
  if (!root) throw new Error("Missing #root element");
  setUnauthorizedHook(() => void leavePage(sessionEndedTarget(location)));
  registerBackForwardCheck();
  root.textContent = "";
  render(() => <Root />, root);
  if (isDesktop) startDesktopUpdateWatch();
  else startWebUpdateWatch();
}
