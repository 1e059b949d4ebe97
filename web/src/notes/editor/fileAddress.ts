import { typed } from "../../lib/core/api/operations";

const fileUrlOf = typed<never, { url: string }>("GET /api/files/{fileId}/url");

/** The short-lived address of an uploaded file; rejects when the file is gone or not readable. */
export async function fileAddress(fileId: string): Promise<string> {
  return (await fileUrlOf({ path: { fileId } })).url;
}
