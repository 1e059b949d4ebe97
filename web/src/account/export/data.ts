import { typed } from "../../lib/core/api/operations";
import { mutation, query } from "../../lib/core/cache";
import { isDesktop } from "../../lib/core/runtime";

/** One export as the service lists it; the page treats the first as the latest. */
export interface AccountExport {
  id: string;
  status: "pending" | "ready" | "failed";
  createdAt: string;
  progress: number;
  size: number | null;
  fileCount: number | null;
  expiresAt: string | null;
  error: string | null;
}

export const exportsApi = {
  list: typed<never, { items: AccountExport[]; nextCursor: string | null }>(
    "GET /api/account/exports",
  ),
  request: typed<never, AccountExport>("POST /api/account/exports"),
  download: typed<never, { url: string }>("GET /api/account/exports/{id}/download"),
};

export const exportList = query(
  async (): Promise<AccountExport[]> => (await exportsApi.list({ query: { limit: 1 } })).items,
  "export:list",
);

export const requestExport = mutation(
  async (): Promise<AccountExport> => exportsApi.request(),
  () => ["export:list"],
);

/**
 * Opens the archive's signed address: the browser saves it (it is served as an attachment), so
 * the page stays; on desktop the system browser fetches it, with no session of its own needed.
 */
export async function downloadExport(id: string): Promise<void> {
  const { url } = await exportsApi.download({ path: { id } });
  if (isDesktop) {
    window.open(url, "_blank");
    return;
  }
  const link = document.createElement("a");
  link.href = url;
  // Marked as a download and external, so the app's router leaves the click to the browser.
  link.rel = "external noopener";
  link.setAttribute("download", "");
  document.body.append(link);
  link.click();
  link.remove();
}
