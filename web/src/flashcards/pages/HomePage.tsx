import { A, createAsync } from "@solidjs/router";
import { For, Show } from "solid-js";
import { Temporal } from "temporal-polyfill";
import { studyStats } from "../data";
import { studyGoal as findStudyGoal } from "../../goals/data";
import { SetGoalButton } from "../../goals/SetGoalButton";
import { Chart } from "../../ui/charts";

const dayLabel = (iso: string) =>
  Temporal.PlainDate.from(iso).toLocaleString(undefined, { month: "short", day: "numeric" });

/** "Flashcards": what to study, the last 30 days and the summary figures. */
export function HomePage() {
  const stats = createAsync(() => studyStats());
  const studyGoal = createAsync(() => findStudyGoal());
  const dueTags = () => (stats()?.tags ?? []).filter((t) => t.due > 0).slice(0, 2);
  const tiles = () => {
    const s = stats();
    if (!s) return [];
    return [
      ["cards", s.cardsTotal - s.cardsArchived],
      ["due now", s.dueNow],
      ["new", s.newCards],
      ["reviews today", s.reviewsToday],
      ["reviews, 30 days", s.reviews30d],
      ["accuracy, 30 days", s.accuracy30d === null ? "—" : `${Math.round(s.accuracy30d * 100)}%`],
      ["grind reviews, 30 days", s.grindReviews30d],
    ] as const;
  };
  return (
    <div class="page fc-page fc-home">
      <div class="row fc-heading">
        <h1>Flashcards</h1>
        <div class="row">
          <A class="button primary" href="/flashcards/review">
            Study
          </A>
          <A class="button" href="/flashcards/create">
            New card
          </A>
          <A class="button" href="/flashcards/database">
            Database
          </A>
          <SetGoalButton prefill={{ source: "review" }} goal={studyGoal()} label="Study goal" />
        </div>
      </div>
      <Show when={stats()}>
        {(s) => (
          <>
            <section class="card" aria-labelledby="fc-study-h">
              <h2 id="fc-study-h">Study</h2>
              <ul class="tile-grid">
                <li class="tile">
                  <A href="/flashcards/review">
                    <strong>Required</strong>
                    <span>
                      {s().dueNow} due · {s().newCards} new
                    </span>
                  </A>
                </li>
                <For each={dueTags()}>
                  {(t) => (
                    <li class="tile">
                      <A href={`/flashcards/review?tag=${t.tagId}`}>
                        <strong>{t.name}</strong>
                        <span>
                          {t.due} due of {t.cards} cards
                        </span>
                      </A>
                    </li>
                  )}
                </For>
                <li class="tile">
                  <A href="/flashcards/review?grind=1">
                    <strong>Grind</strong>
                    <span>Drill the queue without touching due dates</span>
                  </A>
                </li>
              </ul>
              <Show when={dueTags().length === 0}>
                <p class="muted">No tagged cards are due. Tag cards to study by topic.</p>
              </Show>
            </section>
            <section class="card" aria-labelledby="fc-days-h">
              <h2 id="fc-days-h">Last 30 days</h2>
              <Chart
                label="Reviews per day, last 30 days"
                height={180}
                labels={s().perDay.map((d) => dayLabel(d.date))}
                series={[
                  { name: "Reviews", kind: "line", values: s().perDay.map((d) => d.reviews) },
                ]}
                format={(v) => String(Math.round(v))}
                tooltip={(i) => `${dayLabel(s().perDay[i].date)}: ${s().perDay[i].reviews} reviews`}
              />
            </section>
            <section class="card" aria-labelledby="fc-summary-h">
              <h2 id="fc-summary-h">Summary</h2>
              <dl class="fc-figures">
                <For each={tiles()}>
                  {([label, value]) => (
                    <div>
                      <dt>{label}</dt>
                      <dd>{value}</dd>
                    </div>
                  )}
                </For>
              </dl>
            </section>
          </>
        )}
      </Show>
    </div>
  );
}
