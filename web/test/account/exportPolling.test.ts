import { describe, expect, it, vi } from "vitest";
import { maxPolls, pollDelay, startPolling } from "../../src/account/export/polling";
import { exportMessage, filesText } from "../../src/account/export/texts";

describe("export polling", () => {
  it("waits 2 s, growing by half each time, up to 15 s", () => {
    expect([0, 1, 2, 3, 4, 5, 6, 7, 89].map(pollDelay)).toEqual([
      2000, 3000, 4500, 6750, 10125, 15000, 15000, 15000, 15000,
    ]);
  });

  it("stops after 90 reloads and gives up, the last ones 15 s apart", async () => {
    vi.useFakeTimers();
    const reload = vi.fn(async () => true);
    const gaveUp = vi.fn();
    startPolling(reload, gaveUp);
    let waited = 0;
    for (let i = 0; i < maxPolls; i++) {
      await vi.advanceTimersByTimeAsync(pollDelay(i));
      waited += pollDelay(i);
    }
    expect(reload).toHaveBeenCalledTimes(90);
    expect(gaveUp).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(reload).toHaveBeenCalledTimes(90);
    expect(waited).toBeGreaterThan(85 * 15000);
    vi.useRealTimers();
  });

  it("ends when the export is no longer pending", async () => {
    vi.useFakeTimers();
    let calls = 0;
    const gaveUp = vi.fn();
    startPolling(async () => ++calls < 3, gaveUp);
    await vi.advanceTimersByTimeAsync(100_000);
    expect(calls).toBe(3);
    expect(gaveUp).not.toHaveBeenCalled();
    vi.useRealTimers();
  });
});

describe("export texts", () => {
  it("words each state", () => {
    expect(exportMessage(undefined)).toBe("No export yet.");
    expect(filesText(0)).toBe("no files");
    expect(filesText(1)).toBe("1 file");
    expect(filesText(7)).toBe("7 files");
    const ready = exportMessage(
      {
        id: "x",
        status: "ready",
        createdAt: "",
        progress: 1,
        size: 2048,
        fileCount: 1,
        expiresAt: "2026-03-05T12:00:00.000Z",
        error: null,
      },
      "en-GB",
    );
    expect(ready).toBe(
      "Your export is ready: 2.0 KB, 1 file included. Available until 5 March 2026.",
    );
    const failed = { id: "x", status: "failed", createdAt: "", progress: 0 } as const;
    expect(
      exportMessage({ ...failed, size: null, fileCount: null, expiresAt: null, error: null }),
    ).toBe("Your export could not be prepared. Please request a new one.");
  });
});
