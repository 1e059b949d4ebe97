import { memoWithExpiry } from "../lib/core/cache";
import { isDesktop } from "../lib/core/runtime";
import { filesApi } from "./api";

/**
 * Addresses of a file's bytes. View addresses are short-lived on the service's side (longer
 * than the 10 minutes they are kept here), so a kept address is always still good.
 */

const viewAddresses = memoWithExpiry<string>(200, 10 * 60 * 1000);

/** The view address of a file, kept 10 minutes (200 at most); rejects when the file is gone. */
export function fileAddress(fileId: string): Promise<string> {
  return viewAddresses.read(fileId.toLowerCase(), async () => {
    const answer = await filesApi.url({ path: { fileId }, query: { download: false } });
    return answer.url;
  });
}

/**
 * Opens a file's view. On the web a blank tab is opened first, inside the click, so the
 * browser allows it; it is sent on once the address is known, without a way back to this page,
 * and closed again when the address cannot be had. The desktop host hands addresses opened in
 * place to the system browser.
 */
export async function openFile(fileId: string): Promise<void> {
  if (isDesktop) {
    window.location.assign(await fileAddress(fileId));
    return;
  }
  const tab = window.open("", "_blank");
  try {
    const url = await fileAddress(fileId);
    if (!tab) {
      window.open(url, "_blank", "noopener");
      return;
    }
    tab.opener = null;
    tab.location.replace(url);
  } catch (e) {
    tab?.close();
    throw e;
  }
}

/** Saves a file: follows its download address through a temporary link with no opener. */
export async function downloadFile(fileId: string): Promise<void> {
  const { url } = await filesApi.url({ path: { fileId }, query: { download: true } });
  const link = document.createElement("a");
  link.href = url;
  link.rel = "noopener external";
  // Marks the link as a download, so the app's router leaves the click to the browser.
  link.download = "";
  link.style.display = "none";
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
  }
}
