/** The "Deleted timer “{name}”." notice carried from the preset form back to /timers. */
let pending: string | undefined;

export const deletedMessage = {
  set(name: string) {
    pending = `Deleted timer “${name}”.`;
  },
  take(): string | undefined {
    const m = pending;
    pending = undefined;
    return m;
  },
};
