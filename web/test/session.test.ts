import { beforeEach, describe, expect, it } from "vitest";
import { MemoryStorage } from "./memoryStorage";
import { safeLocalPath, sessionEndedTarget, signInPath } from "../src/lib/core/auth/safeLocalPath";
import {
  accountSwitchCheck,
  markSignedOut,
  resetSeenForTests,
} from "../src/lib/core/auth/accountSwitch";
import { peekDesktopReturnTo, rememberReturnTo, takeReturnTo } from "../src/lib/core/auth/returnTo";
import { keyClass, readKey, resetStorageStateForTests, writeKey } from "../src/lib/core/storage";

describe("safeLocalPath", () => {
  it.each([
    ["/notes/a?x=1#h", "/notes/a?x=1#h"],
    ["/a/../b", "/b"],
    ["//evil.example/x", "/"],
    ["/\\evil.example", "/"],
    ["/notes\\x", "/"],
    ["https://evil.example/", "/"],
    ["javascript:alert(1)", "/"],
    ["notes", "/"],
    ["", "/"],
    [42, "/"],
    [null, "/"],
    ["/%2F%2Fevil.example", "/%2F%2Fevil.example"],
    ["/\t/evil.example", "/"],
  ])("%j becomes %j", (value, expected) => {
    expect(safeLocalPath(value)).toBe(expected);
  });

  it("returns the given fallback", () => {
    expect(safeLocalPath("//x", "")).toBe("");
  });

  it.each([
    ["/", "/login"],
    ["/login?next=%2Fx", "/login"],
    ["/LOGIN/sub", "/login"],
    ["/flashcards/review", "/login?next=%2Fflashcards%2Freview"],
    ["/notes?q=a b", "/login?next=%2Fnotes%3Fq%3Da%20b"],
  ])("signInPath(%j) is %j", (path, expected) => {
    expect(signInPath(path)).toBe(expected);
  });

  it.each([
    [{ pathname: "/", search: "", hash: "" }, "/login"],
    [{ pathname: "/notes/1", search: "?a=1", hash: "#h" }, "/login?next=%2Fnotes%2F1%3Fa%3D1%23h"],
    [{ pathname: "/login", search: "?next=%2Fx", hash: "" }, "/login?next=%2Fx"],
  ])("a session ended at %j goes to %j", (address, expected) => {
    expect(sessionEndedTarget(address)).toBe(expected);
  });
});

describe("account-scoped local data", () => {
  let storage: MemoryStorage;
  beforeEach(() => {
    storage = new MemoryStorage();
    (globalThis as { localStorage?: Storage }).localStorage = storage;
    resetSeenForTests();
    resetStorageStateForTests();
  });

  it.each([
    ["quorvantis:chat-drafts", "account"],
    ["quorvantis:notes:unsaved:123", "account"],
    ["notes-open-tabs", "account"],
    ["theme", "device"],
    ["chats:panel-width", "device"],
    ["quorvantis:account", "device"],
    ["something-else", undefined],
  ])("%j is a %s key", (key, cls) => {
    expect(keyClass(key)).toBe(cls);
  });

  it("signing in as another account removes the first one's keys but keeps device keys", () => {
    storage.setItem("quorvantis:account", "account-a");
    storage.setItem("quorvantis:chat-drafts", "{}");
    storage.setItem("notes-open-tabs", "[]");
    storage.setItem("theme", "dark");
    storage.setItem("chats:panel-width", "320");
    expect(accountSwitchCheck("account-b")).toBe("continue");
    expect(storage.getItem("quorvantis:chat-drafts")).toBeNull();
    expect(storage.getItem("notes-open-tabs")).toBeNull();
    expect(storage.getItem("theme")).toBe("dark");
    expect(storage.getItem("chats:panel-width")).toBe("320");
    expect(storage.getItem("quorvantis:account")).toBe("account-b");
  });

  it("reloads when the page had already read the previous account's data", () => {
    storage.setItem("quorvantis:account", "account-a");
    storage.setItem("quorvantis:chat-drafts", "{}");
    readKey("quorvantis:chat-drafts");
    expect(accountSwitchCheck("account-b")).toBe("reload");
  });

  it("reloads when this page had seen a different account", () => {
    expect(accountSwitchCheck("account-a")).toBe("continue");
    expect(accountSwitchCheck("account-b")).toBe("reload");
  });

  it("the same account again keeps its unsaved edits", () => {
    storage.setItem("quorvantis:account", "account-a");
    storage.setItem("quorvantis:notes:unsaved:n1", "draft");
    expect(accountSwitchCheck("account-a")).toBe("continue");
    expect(storage.getItem("quorvantis:notes:unsaved:n1")).toBe("draft");
  });

  it("a session that disappears after being seen reloads", () => {
    expect(accountSwitchCheck(null)).toBe("continue");
    expect(accountSwitchCheck("account-a")).toBe("continue");
    expect(accountSwitchCheck(null)).toBe("reload");
  });

  it.each(["", "demo:someone"])("a stored last account of %j counts as signed out", (stored) => {
    storage.setItem("quorvantis:account", stored);
    storage.setItem("quorvantis:timer", "{}");
    accountSwitchCheck("account-a");
    expect(storage.getItem("quorvantis:timer")).toBeNull();
  });

  it("after sign-out account writes are dropped and the last account is empty", () => {
    storage.setItem("quorvantis:account", "account-a");
    storage.setItem("quorvantis:return-to", "/x");
    markSignedOut();
    writeKey("quorvantis:chat-drafts", "late");
    writeKey("theme", "light");
    expect(storage.getItem("quorvantis:chat-drafts")).toBeNull();
    expect(storage.getItem("quorvantis:return-to")).toBeNull();
    expect(storage.getItem("theme")).toBe("light");
    expect(storage.getItem("quorvantis:account")).toBe("");
  });

  it("never stores an unsafe return-to, and keeps a desktop hand-off for peeking", () => {
    rememberReturnTo("//evil.example/x");
    expect(takeReturnTo()).toBeUndefined();
    rememberReturnTo("/desktop/sign-in?challenge=c&state=s");
    expect(peekDesktopReturnTo()).toBe("/desktop/sign-in?challenge=c&state=s");
    expect(takeReturnTo()).toBe("/desktop/sign-in?challenge=c&state=s");
    expect(takeReturnTo()).toBeUndefined();
    storage.setItem("quorvantis:return-to", "/\\evil");
    expect(takeReturnTo()).toBeUndefined();
  });

  it("swallows storage failures as no value", () => {
    (globalThis as { localStorage?: unknown }).localStorage = {
      getItem() {
        throw new Error("denied");
      },
      setItem() {
        throw new Error("quota");
      },
    };
    expect(readKey("theme")).toBeNull();
    expect(() => writeKey("theme", "dark")).not.toThrow();
  });
});
