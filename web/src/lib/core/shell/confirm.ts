import { createSignal } from "solid-js";
import type { ConfirmTexts } from "../records/confirmTexts";

/** The single confirmation dialog; a second request while one is open answers the first false. */
export interface ConfirmRequest {
  title: string;
  body?: string;
  confirm: string;
  cancel: string;
  danger?: boolean;
  resolve: (ok: boolean) => void;
}

const [request, setRequest] = createSignal<ConfirmRequest | undefined>(undefined);
export const confirmRequest = request;

export function confirmAction(
  texts: Omit<ConfirmTexts, "danger"> & { danger?: boolean },
): Promise<boolean> {
  request()?.resolve(false);
  return new Promise((resolve) => {
    setRequest({
      ...texts,
      danger: texts.danger ?? true,
      resolve: (ok) => {
        setRequest(undefined);
        resolve(ok);
      },
    });
  });
}
