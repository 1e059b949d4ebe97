import { typed } from "../lib/core/api/operations";
import { signOut } from "../lib/core/auth/session";
import { mutation, query } from "../lib/core/cache";

/** A signed-in device: a browser session or a desktop app's token. */
export interface SignedInDevice {
  id: string;
  kind: "browser" | "app";
  deviceName: string;
  createdAt: string;
  lastUsedAt: string;
  current: boolean;
}

const devicesApi = {
  list: typed<never, { items: SignedInDevice[] }>("GET /api/account/sessions"),
  end: typed<never, unknown>("DELETE /api/account/sessions/{sessionId}"),
  endOthers: typed<never, unknown>("POST /api/account/sessions/end-others"),
};

export const signedInDevices = query(
  async (): Promise<SignedInDevice[]> => (await devicesApi.list()).items,
  "account:devices",
);

/** Signs one device out; this device goes through the ordinary sign-out. */
export const signOutDevice = mutation(
  async (device: SignedInDevice): Promise<void> => {
    if (device.current) {
      await signOut();
      return;
    }
    await devicesApi.end({ path: { sessionId: device.id } });
  },
  ["account:devices"],
);

export const signOutEverywhereElse = mutation(async (): Promise<void> => {
  await devicesApi.endOthers();
}, ["account:devices"]);

/** "Chrome on Linux", or what the kind says when the device gave no name. */
export function deviceLabel(device: SignedInDevice): string {
  if (device.deviceName.trim()) return device.deviceName;
  return device.kind === "app" ? "Quorvantis app" : "Browser";
}
