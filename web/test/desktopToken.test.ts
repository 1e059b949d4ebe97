import { afterEach, describe, expect, it, vi } from "vitest";

/** Loads the token module as the desktop host's page would see it, with a scripted bridge. */
async function desktopToken(invoke: (command: string, args?: unknown) => Promise<unknown>) {
  vi.resetModules();
  const calls: string[] = [];
  (globalThis as { window?: unknown }).window = {
    __QUORVANTIS_HOST__: {
      invoke: (command: string, args?: unknown) => {
        calls.push(command);
        return invoke(command, args);
      },
      listen: async () => () => {},
    },
  };
  const token = await import("../src/lib/core/api/token");
  const logSink = await import("../src/lib/core/telemetry/log");
  const logged: string[] = [];
  logSink.setLogSink((level, message) => logged.push(`${level}: ${message}`));
  return { token, calls, logged };
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("the desktop session token", () => {
  it("is read once per page load and shared by the first requests", async () => {
    const { token, calls } = await desktopToken(async () => "tok_1");
    const [a, b] = await Promise.all([token.sessionToken(), token.sessionToken()]);
    expect([a, b]).toEqual(["tok_1", "tok_1"]);
    expect(calls).toEqual(["session_token"]);
  });

  it("a failing credential store yields no token and a warning", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { token, logged } = await desktopToken(async () => {
      throw "the keychain is locked";
    });
    expect(await token.sessionToken()).toBeNull();
    expect(logged).toEqual([
      "warn: Could not read the session from the keychain: the keychain is locked",
    ]);
  });

  it("keeps a new token for later requests and forgets it at sign-out", async () => {
    const { token, calls } = await desktopToken(async (command) =>
      command === "session_token" ? null : null,
    );
    expect(await token.sessionToken()).toBeNull();
    await token.keepSessionToken("tok_2");
    expect(await token.sessionToken()).toBe("tok_2");
    await token.forgetSessionToken();
    expect(await token.sessionToken()).toBeNull();
    expect(calls).toEqual([
      "session_token",
      "keep_session_token",
      "forget_session_token",
      "session_token",
    ]);
  });
});
