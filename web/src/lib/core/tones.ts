/**
 * Short alarm beeps with the Web Audio API. One audio context per page, created (and resumed)
 * on a user's gesture by `unlockAudio` so later alarms may play; audio that cannot be created
 * plays nothing. A beep is a sine tone rising from a gain of 0.0001 to 0.2 in 20 ms, falling
 * back at 180 ms and stopping at 200 ms; beeps of one alarm start 0.25 s apart.
 */
export type Tone = { frequency: number; count: number };

export const tones = {
  done: { frequency: 880, count: 3 },
  focus: { frequency: 988, count: 2 },
  break: { frequency: 660, count: 1 },
} as const satisfies Record<string, Tone>;

let context: AudioContext | null | undefined;

function audio(): AudioContext | null {
  if (context !== undefined) return context;
  try {
    const Ctor =
      globalThis.AudioContext ??
      (globalThis as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
    context = Ctor ? new Ctor() : null;
  } catch {
    context = null;
  }
  return context;
}

/** Call from a user's gesture: creates and resumes the audio context. */
export function unlockAudio(): void {
  const c = audio();
  if (c && c.state === "suspended") void c.resume().catch(() => {});
}

/** The audio clock's time now, or null without audio. */
export function audioTime(): number | null {
  return audio()?.currentTime ?? null;
}

/**
 * Schedules a tone's beeps starting at `at` on the audio clock (default: now); answers a
 * function that cancels the beeps not yet played.
 */
export function playTone(tone: Tone, at?: number): () => void {
  const c = audio();
  if (!c) return () => {};
  const start = Math.max(c.currentTime, at ?? c.currentTime);
  const oscillators: OscillatorNode[] = [];
  try {
    for (let i = 0; i < tone.count; i++) {
      const t = start + i * 0.25;
      const osc = c.createOscillator();
      const gain = c.createGain();
      osc.type = "sine";
      osc.frequency.value = tone.frequency;
      gain.gain.setValueAtTime(0.0001, t);
      gain.gain.exponentialRampToValueAtTime(0.2, t + 0.02);
      gain.gain.exponentialRampToValueAtTime(0.0001, t + 0.18);
      osc.connect(gain).connect(c.destination);
      osc.start(t);
      osc.stop(t + 0.2);
      oscillators.push(osc);
    }
  } catch {
    /* audio refused: nothing plays */
  }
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
