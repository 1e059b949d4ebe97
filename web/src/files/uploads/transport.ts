/**
 * The upload queue's requests against the service and the object store. The bytes go with
 * XMLHttpRequest, the one browser API that reports upload progress.
 */
import { typed } from "../../lib/core/api/operations";
import type { StartedUpload, UploadAddress, UploadTransport } from "./scheduler";

export const uploadsApi = {
  start: typed<
    { name: string; size: number; contentType: string; folderId?: string },
    StartedUpload
  >("POST /api/files/uploads"),
  complete: typed<never, unknown>("POST /api/files/{fileId}/complete"),
  purge: typed<never, unknown>("DELETE /api/files/{fileId}/purge"),
  createFolder: typed<{ name: string; parentId?: string }, { id: string }>(
    "POST /api/files/folders",
  ),
};

function abortError(): DOMException {
  return new DOMException("The upload was cancelled", "AbortError");
}

/**
 * PUTs a file to an upload address with exactly its headers. The body is sent as a typeless blob,
 * so the browser adds no Content-Type of its own beside the listed ones.
 */
export function putToStore(
  upload: UploadAddress,
  file: Blob,
  progress: (loaded: number, total: number) => void,
  signal: AbortSignal,
): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal.aborted) return reject(abortError());
    const xhr = new XMLHttpRequest();
    xhr.open("PUT", upload.url);
    for (const { name, value } of upload.headers) xhr.setRequestHeader(name, value);
    xhr.upload.onprogress = (e) => progress(e.loaded, e.lengthComputable ? e.total : file.size);
    xhr.onload = () => {
      if (xhr.status >= 200 && xhr.status < 300) resolve();
      else reject(new Error(`Storage refused the upload (${xhr.status})`));
    };
    xhr.onerror = () => reject(new Error("The upload was interrupted"));
    xhr.ontimeout = xhr.onerror;
    xhr.onabort = () => reject(abortError());
    signal.addEventListener("abort", () => xhr.abort(), { once: true });
    xhr.send(file.slice(0, file.size, ""));
  });
}

export const serviceTransport: UploadTransport = {
  start: (r) =>
    uploadsApi.start({
      body: {
        name: r.name,
        size: r.size,
        contentType: r.contentType,
        folderId: r.folderId ?? undefined,
      },
    }),
  put: putToStore,
  complete: (fileId) => uploadsApi.complete({ path: { fileId } }),
  purge: (fileId) => uploadsApi.purge({ path: { fileId }, meta: { silent: true } }),
};

export function createFolder(name: string, parentId: string | null): Promise<{ id: string }> {
  return uploadsApi.createFolder({ body: { name, parentId: parentId ?? undefined } });
}
