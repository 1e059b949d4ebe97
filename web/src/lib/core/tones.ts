/**
 * The shared beep: short sine tones through the Web Audio API, for rests and timers. Browsers
 * keep audio locked until a user gesture, so callers `unlockAudio()` inside one (a click or key
 * press) and `beep()` later; without audio support it does nothing.
 */
let context: AudioContext | undefined;

function audio(): AudioContext | undefined {
  if (context) return context;
  const Ctor =
    globalThis.AudioContext ??
    (globalThis as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Ctor) return undefined;
  try {
    context = new Ctor();
  } catch {
    return undefined;
  }
  return context;
}

/** Call inside a user gesture so later tones may play. */
export function unlockAudio(): void {
  const c = audio();
  if (c && c.state === "suspended") void c.resume().catch(() => {});
}

/** Plays `count` beeps of `frequency` Hz, each 150 ms with 150 ms between them. */
export function beep(count = 2, frequency = 880): void {
  const c = audio();
  if (!c) return;
  const start = c.currentTime + 0.01;
  for (let i = 0; i < count; i++) {
    const at = start + i * 0.3;
    const osc = c.createOscillator();
    const gain = c.createGain();
    osc.type = "sine";
    osc.frequency.value = frequency;
    gain.gain.setValueAtTime(0.0001, at);
    gain.gain.exponentialRampToValueAtTime(0.3, at + 0.01);
    gain.gain.exponentialRampToValueAtTime(0.0001, at + 0.15);
    osc.connect(gain).connect(c.destination);
    osc.start(at);
    osc.stop(at + 0.16);
  }
}
