import { createSignal } from "solid-js";

/** The two screen-reader live regions. Every second announcement appends a space. */
const [polite, setPolite] = createSignal("");
const [assertive, setAssertive] = createSignal("");
let count = 0;

export function announce(text: string, politeness: "polite" | "assertive" = "polite"): void {
  count++;
  const spoken = count % 2 === 0 ? `${text} ` : text;
  (politeness === "assertive" ? setAssertive : setPolite)(spoken);
}

export const liveRegions = { polite, assertive };
