/**
 * The keys that move the palette's highlight: Up and Down everywhere, and Ctrl+P and Ctrl+N
 * where they reach the page (a Mac's Control key, the desktop host; browsers on Windows and
 * Linux keep Ctrl+N for a new window). Ctrl+P is taken, so the print dialog stays shut.
 */
export function paletteMoveKey(e: {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}): -1 | 1 | 0 {
  if (e.altKey || e.metaKey) return 0;
  if (!e.ctrlKey && !e.shiftKey) {
    if (e.key === "ArrowDown") return 1;
    if (e.key === "ArrowUp") return -1;
  }
  if (e.ctrlKey && !e.shiftKey) {
    const k = e.key.toLowerCase();
    if (k === "n") return 1;
    if (k === "p") return -1;
  }
  return 0;
}
