import { A, createAsync, useNavigate, useSearchParams } from "@solidjs/router";
import { useCommandModule } from "../../lib/core/commands/solid";
import { registerNutritionCommands, type DayCommandContext } from "../commands";
import { createSignal, For, Show } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { useToday } from "../../ui/records";
import { copyDay, nutritionDay } from "../data";
import { Facts } from "../Facts";
import { addDay, dayLink, dayName, dayParam, withQuery } from "../links";
import { nutrientInfo } from "../nutrients";
import type { DayTarget, Entry } from "../types";
import {
  amountText,
  kcalText,
  servingsText,
  summaryText,
  targetState,
  targetText,
} from "../wording";
import { UNITS } from "../amounts";
import "../nutrition.css";

/** An entry's amount: nothing for quick; servings; amount and unit; else grams. */
export function entryAmount(e: Entry, portionLabel?: string): string {
  if (e.kind === "quick") return "";
  if (e.servings != null) return servingsText(e.servings);
  if (e.amount != null && e.unit && e.unit !== "portion" && e.unit !== "piece") {
    const label = UNITS.find((u) => u.value === e.unit)?.label ?? e.unit;
    return `${Math.round(e.amount * 100) / 100} ${label}`;
  }
  if (e.unit === "portion" && portionLabel && e.amount != null) {
    return /^\d/.test(portionLabel)
      ? `${e.amount} × ${portionLabel}`
      : `${e.amount} ${portionLabel}`;
  }
  if (e.grams != null) return `${Math.round(e.grams)} g`;
  return e.amount != null ? String(e.amount) : "";
}

function TargetRow(props: { target: DayTarget }) {
  const t = () => props.target;
  const name = () => nutrientInfo(t().nutrientKey).name;
  const top = () => t().max ?? t().min ?? 1;
  return (
    <div class="nutrition-target">
      <div class="nutrition-header">
        <span>
          <strong>{name()}</strong> {targetText(t())}
        </span>
        <span>{targetState(t())}</span>
      </div>
      <meter
        min={0}
        max={Math.max(top(), t().consumed)}
        value={t().consumed}
        aria-label={`${name()}: ${amountText(t().consumed, t().unit)} of ${targetText(t())}`}
      />
    </div>
  );
}

/** /nutrition (query `date`): the day's meals against the targets. */
export default function DayPage() {
  const [search] = useSearchParams();
  const today = useToday();
  const day = () => dayParam(search.date) ?? today();
  const data = createAsync(() => nutritionDay(day()));
  const navigate = useNavigate();
  registerNutritionCommands();
  useCommandModule("nutrition.day", (): DayCommandContext => ({
    go: (path) => navigate(path),
    previous: dayLink(addDay(day(), -1), today()),
    next: dayLink(addDay(day(), 1), today()),
    today: "/nutrition",
    add: withQuery("/nutrition/add", { date: day() === today() ? undefined : day() }),
    onToday: day() === today(),
  }));
  const [copyNote, setCopyNote] = createSignal<string>();
  const entries = () => data()?.meals.flatMap((m) => m.entries) ?? [];
  const future = () => day() > today();
  const copy = async () => {
    setCopyNote(undefined);
    try {
      const r = await copyDay(addDay(day(), -1), day());
      if (r.copied === 0) setCopyNote("Nothing was logged the day before.");
    } catch (e) {
      setCopyNote(displayMessage(e));
    }
  };
  return (
    <div class="page">
      <header class="nutrition-header">
        <h1>Nutrition</h1>
        <nav class="row" aria-label="Nutrition">
          <A class="button" href="/nutrition/foods">
            Foods
          </A>
          <A class="button" href="/nutrition/history">
            History
          </A>
        </nav>
      </header>
      <div class="nutrition-days">
        <A href={dayLink(addDay(day(), -1), today())} aria-label="Previous day">
          ‹ Previous
        </A>
        <strong>{day() === today() ? "Today" : dayName(day())}</strong>
        <A href={dayLink(addDay(day(), 1), today())} aria-label="Next day">
          Next ›
        </A>
        <Show when={day() !== today()}>
          <A href="/nutrition">Back to today</A>
        </Show>
      </div>
      <Show when={data()}>
        {(d) => (
          <>
            <section class="nutrition-section" aria-labelledby="eaten">
              <h2 id="eaten">Eaten</h2>
              <p>{summaryText(d().totals)}</p>
              <For each={d().targets}>{(t) => <TargetRow target={t} />}</For>
              <Show when={d().untrackedCount > 0}>
                <p>
                  {d().untrackedCount === 1
                    ? "1 ingredient isn't tracked yet"
                    : `${d().untrackedCount} ingredients aren't tracked yet`}
                  , so this is a little low. <A href="/nutrition/foods">Add their nutrition</A>
                </p>
              </Show>
              <details>
                <summary>Nutrition facts</summary>
                <Facts nutrients={d().totals} />
              </details>
              <A class="button" href="/nutrition/targets">
                {d().targets.length ? "Edit targets" : "Set a daily target"}
              </A>
            </section>
            <Show when={entries().length === 0}>
              <div class="empty">
                <p>
                  {!d().loggedBefore
                    ? "Log what you eat and see your day add up."
                    : day() === today()
                      ? "Nothing logged yet today."
                      : `Nothing logged for ${dayName(day())}.`}
                </p>
                <Show when={!future() && d().loggedBefore}>
                  <button type="button" class="button" onClick={() => void copy()}>
                    Copy the day before
                  </button>
                </Show>
                <Show when={copyNote()}>
                  <p role="status">{copyNote()}</p>
                </Show>
              </div>
            </Show>
            <For each={d().meals}>
              {(m) => (
                <section class="nutrition-section" aria-labelledby={`meal-${m.meal.id}`}>
                  <div class="nutrition-header">
                    <h2 id={`meal-${m.meal.id}`}>{m.meal.name}</h2>
                    <span class="muted">{kcalText(m.totals.kcal)}</span>
                  </div>
                  <Show
                    when={m.entries.length}
                    fallback={<p class="muted">{future() ? "Nothing planned." : "Nothing yet."}</p>}
                  >
                    <ul class="nutrition-list">
                      <For each={m.entries}>
                        {(e) => (
                          <li class="nutrition-row">
                            <span>
                              <A href={`/nutrition/entry/${e.id}`}>{e.name ?? "Quick add"}</A>{" "}
                              <span class="muted">
                                {entryAmount(e)}
                                {e.kind !== "quick" || e.nutrition.proteinG
                                  ? ` · ${amountText(e.nutrition.proteinG, "g")} protein`
                                  : ""}
                                {e.untrackedCount > 0 ? " · not fully tracked" : ""}
                              </span>
                            </span>
                            <span>{kcalText(e.nutrition.kcal)}</span>
                          </li>
                        )}
                      </For>
                    </ul>
                  </Show>
                  <A
                    class="button small"
                    href={withQuery("/nutrition/add", { meal: m.meal.id, date: day() })}
                    aria-label={`Add to ${m.meal.name}`}
                  >
                    Add
                  </A>
                </section>
              )}
            </For>
            <A href="/nutrition/meals">Edit meals</A>
          </>
        )}
      </Show>
    </div>
  );
}
