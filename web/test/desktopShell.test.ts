import { describe, expect, it } from "vitest";
import { inAppTarget } from "../src/shell/inAppLinks";

const page = {
  protocol: "quorvantis-app:",
  host: "localhost",
  href: "quorvantis-app://localhost/notes",
};
const plain = {
  button: 0,
  metaKey: false,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  defaultPrevented: false,
};
const anchor = (attrs: Record<string, string>) => ({
  hasAttribute: (n: string) => n in attrs,
  getAttribute: (n: string) => attrs[n] ?? null,
});

describe("link clicks inside the host", () => {
  it.each([
    [{ href: "/account?tab=1#x" }, plain, "/account?tab=1#x"],
    [{ href: "quorvantis-app://localhost/files" }, plain, "/files"],
    [{ href: "settings" }, plain, "/settings"],
    [{ href: "https://example.com/" }, plain, undefined],
    [{ href: "/a", target: "_blank" }, plain, undefined],
    [{ href: "/a", download: "" }, plain, undefined],
    [{ href: "/a", rel: "noopener external" }, plain, undefined],
    [{ href: "/a" }, { ...plain, ctrlKey: true }, undefined],
    [{ href: "/a" }, { ...plain, button: 1 }, undefined],
    [{ href: "/a" }, { ...plain, defaultPrevented: true }, undefined],
    [{}, plain, undefined],
  ])("%j with %j goes to %j", (attrs, event, expected) => {
    expect(inAppTarget(anchor(attrs), event, page)).toBe(expected);
  });
});
