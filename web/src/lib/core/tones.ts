/**
 * The shared beep: short sine tones through the Web Audio API, for rests and timers. One audio
 * context per page; browsers keep audio locked until a user gesture, so callers `unlockAudio()`
 * inside one (a click or key press) and play later. Without audio support nothing plays.
 */
export type Tone = { frequency: number; count: number };

/** The timer's alarms; each beep rises from 0.0001 to 0.2 in 20 ms, falls back by 180 ms, stops at 200 ms, 0.25 s apart. */
export const tones = {
  done: { frequency: 880, count: 3 },
  focus: { frequency: 988, count: 2 },
  break: { frequency: 660, count: 1 },
} as const satisfies Record<string, Tone>;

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

/** The audio clock's time now (it keeps time in hidden tabs), or null without audio. */
export function audioTime(): number | null {
  return audio()?.currentTime ?? null;
}

type Envelope = { gap: number; peak: number; rise: number; fall: number; stop: number };

function schedule(
  c: AudioContext,
  frequency: number,
  count: number,
  start: number,
  e: Envelope,
): OscillatorNode[] {
  const oscillators: OscillatorNode[] = [];
  try {
    for (let i = 0; i < count; i++) {
      const at = start + i * e.gap;
      const osc = c.createOscillator();
      const gain = c.createGain();
      osc.type = "sine";
      osc.frequency.value = frequency;
      gain.gain.setValueAtTime(0.0001, at);
      gain.gain.exponentialRampToValueAtTime(e.peak, at + e.rise);
      gain.gain.exponentialRampToValueAtTime(0.0001, at + e.fall);
      osc.connect(gain).connect(c.destination);
      osc.start(at);
      osc.stop(at + e.stop);
      oscillators.push(osc);
    }
  } catch {
    /* audio refused: nothing more plays */
  }
  return oscillators;
}

/** Plays `count` beeps of `frequency` Hz, each 150 ms with 150 ms between them. */
export function beep(count = 2, frequency = 880): void {
  const c = audio();
  if (!c) return;
  schedule(c, frequency, count, c.currentTime + 0.01, {
    gap: 0.3,
    peak: 0.3,
    rise: 0.01,
    fall: 0.15,
    stop: 0.16,
  });
}

/**
 * Schedules a timer tone's beeps from `at` on the audio clock (default: now); answers a
 * function that cancels them.
 */
export function playTone(tone: Tone, at?: number): () => void {
  const c = audio();
  if (!c) return () => {};
  const start = Math.max(c.currentTime, at ?? c.currentTime);
  const oscillators = schedule(c, tone.frequency, tone.count, start, {
    gap: 0.25,
    peak: 0.2,
    rise: 0.02,
    fall: 0.18,
    stop: 0.2,
  });
  return () => {
    for (const osc of oscillators) {
      try {
        osc.stop();
      } catch {
        /* already stopped */
      }
    }
  };
}
