import { describe, expect, it } from "vitest";
import { overallPercent, panelHeading } from "../../../src/files/uploads/panelTexts";
import type { UploadStatus, UploadTask } from "../../../src/files/uploads/queue";

const tasks = (...statuses: UploadStatus[]) =>
  statuses.map((status, i) => ({ id: `t${i}`, status }) as UploadTask);

describe("the uploads panel's heading", () => {
  it.each([
    [tasks("uploading"), "Uploading 1 file"],
    [tasks("uploading", "queued", "done", "failed"), "Uploading 2 files"],
    [tasks("done", "done", "failed", "cancelled"), "2 uploaded"],
    [tasks("cancelled"), "0 uploaded"],
  ])("%# reads %s", (list, heading) => {
    expect(panelHeading(list)).toBe(heading);
  });

  it.each([
    [{ done: 0, total: 0 }, 0],
    [{ done: 1, total: 3 }, 33],
    [{ done: 2, total: 3 }, 67],
    [{ done: 3, total: 3 }, 100],
  ])("%j is %d %%", (totals, percent) => {
    expect(overallPercent(totals)).toBe(percent);
  });
});
