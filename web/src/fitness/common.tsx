import { createSignal, For, onCleanup, Show, type JSX } from "solid-js";
import { Dynamic } from "solid-js/web";
import Dumbbell from "lucide-solid/icons/dumbbell";
import BicepsFlexed from "lucide-solid/icons/biceps-flexed";
import Cable from "lucide-solid/icons/cable";
import Cog from "lucide-solid/icons/cog";
import Circle from "lucide-solid/icons/circle";
import Weight from "lucide-solid/icons/weight-tilde";
import type { Exercise } from "./types";

const equipmentIcons: Record<string, (p: { size?: number }) => JSX.Element> = {
  "body weight": BicepsFlexed,
  cable: Cable,
  band: Cable,
  machine: Cog,
  "leverage machine": Cog,
  "smith machine": Cog,
  "medicine ball": Circle,
  "stability ball": Circle,
  kettlebell: Weight,
  plate: Weight,
};

/** The exercise's picture, or its equipment's icon when it has none. */
export function ExercisePicture(props: { exercise: Exercise }) {
  return (
    <Show
      when={props.exercise.imageUrl}
      fallback={
        <span class="exercise-icon" aria-hidden="true">
          <Dynamic
            component={equipmentIcons[props.exercise.equipment ?? ""] ?? Dumbbell}
            size={20}
          />
        </span>
      }
    >
      {(src) => <img src={src()} alt="" width={40} height={40} />}
    </Show>
  );
}

/** "How to": the demonstration when there is one, the muscles and the numbered steps. */
export function ExerciseInfo(props: { exercise: Exercise }) {
  const e = () => props.exercise;
  const reduced = () =>
    globalThis.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
  const [play, setPlay] = createSignal(false);
  const line = () => [e().category, e().target, e().equipment].filter(Boolean).join(" · ");
  return (
    <div class="exercise-info">
      <Show when={line()}>
        <p class="muted">{line()}</p>
      </Show>
      <details>
        <summary>How to</summary>
        <Show when={e().gifUrl}>
          {(gif) => (
            <Show
              when={!reduced() || play()}
              fallback={
                <button type="button" class="button" onClick={() => setPlay(true)}>
                  Play demonstration
                </button>
              }
            >
              <img src={gif()} alt={`${e().name} demonstration`} />
            </Show>
          )}
        </Show>
        <Show when={e().muscleGroup}>
          <p>Supporting: {e().muscleGroup}.</p>
        </Show>
        <Show when={e().secondaryMuscles.length}>
          <p>Also works: {e().secondaryMuscles.join(", ")}.</p>
        </Show>
        <ol>
          <For each={e().instructions}>{(step) => <li>{step}</li>}</For>
        </ol>
      </details>
    </div>
  );
}

/** A clock that ticks every 250 ms and on becoming visible or focused. */
export function useNow() {
  const [now, setNow] = createSignal(Date.now());
  const tick = () => setNow(Date.now());
  const timer = setInterval(tick, 250);
  document.addEventListener("visibilitychange", tick);
  window.addEventListener("focus", tick);
  onCleanup(() => {
    clearInterval(timer);
    document.removeEventListener("visibilitychange", tick);
    window.removeEventListener("focus", tick);
  });
  return now;
}

export const kg = (n: number) => `${new Intl.NumberFormat("en").format(Math.round(n))} kg`;
