import { invoke, listen } from "../desktop";
import { leaveGuard } from "../shell/leaveGuard";
import { log } from "../telemetry/log";
import { showUpdateNotice } from "./noticeAction";

/** The desktop update flow: the host's update-ready signal, then install_update. */
export function startDesktopUpdateWatch(): void {
  let shown = false;
  const offer = (text = "A new version is ready.", label = "Update") => {
    showUpdateNotice(text, label, async () => {
      if (!(await leaveGuard())) {
        offer(text, label);
        return;
      }
      window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: false }));
      try {
        await invoke("install_update");
      } catch {
        offer("The update could not be installed.", "Try again");
      }
    });
  };
  const once = () => {
    if (shown) return;
    shown = true;
    offer();
  };
  listen("update-ready", once)
    .then(() => invoke<boolean>("update_ready"))
    .then((ready) => {
      if (ready === true) once();
    })
    .catch((error) => log.warn(`Could not watch for updates: ${String(error)}`));
}
