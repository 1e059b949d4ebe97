import { confirmAction } from "./confirm";
import { leaveTexts } from "../records/confirmTexts";

/** Whether uploads are running; the files area installs its check here. */
let uploadsRunning: () => boolean = () => false;

export function setUploadsCheck(check: () => boolean): void {
  uploadsRunning = check;
}

export function hasRunningUploads(): boolean {
  return uploadsRunning();
}

/** The cancelable event that pages with unsaved changes cancel. */
export const UNLOAD_EVENT = "quorvantis:before-leave";

/** Asks before the whole page is left or reloaded; true when leaving may go ahead. */
export async function leaveGuard(): Promise<boolean> {
  if (uploadsRunning()) {
    const ok = await confirmAction({
      title: "Stop the uploads in progress?",
      body: "Files not yet uploaded are left out.",
      confirm: "Stop uploads",
      cancel: "Keep uploading",
    });
    if (!ok) return false;
  }
  const event = new Event(UNLOAD_EVENT, { cancelable: true });
  window.dispatchEvent(event);
  if (event.defaultPrevented) return confirmAction(leaveTexts);
  return true;
}
