import { A, createAsync } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { Chart } from "../../ui/charts";
import { useToday } from "../../ui/records";
import { nutritionHistory } from "../data";
import { addDay, dayLink, dayName } from "../links";
import { MAIN_NUTRIENTS, nutrientInfo, valueOf } from "../nutrients";
import { amountText, kcalText, targetText } from "../wording";
import "../nutrition.css";

/** /nutrition/history: a nutrient by day over 7, 30 or 90 days. */
export default function HistoryPage() {
  const today = useToday();
  const [key, setKey] = createSignal("kcal");
  const [span, setSpan] = createSignal(30);
  const from = () => addDay(today(), -(span() - 1));
  const data = createAsync(() => nutritionHistory(from(), today()));
  const info = () => nutrientInfo(key());
  const days = () => {
    const out: string[] = [];
    for (let d = from(); d <= today(); d = addDay(d, 1)) out.push(d);
    return out;
  };
  const valueOn = (d: string) => {
    const day = data()?.days.find((x) => x.date === d);
    return day ? valueOf(day.totals, key()) : null;
  };
  const target = () => data()?.targets.find((t) => t.nutrientKey === key());
  const within = () => {
    const t = target();
    const logged = data()?.days ?? [];
    if (!t) return undefined;
    const n = logged.filter((d) => {
      const v = valueOf(d.totals, key());
      return (t.min == null || v >= t.min) && (t.max == null || v <= t.max);
    }).length;
    return `${targetText({ ...t, unit: info().unit })}: ${n} of ${logged.length} logged days`;
  };
  const average = (field: "kcal" | "proteinG" | "carbsG" | "fatG") => {
    const logged = data()?.days ?? [];
    return logged.length ? logged.reduce((a, d) => a + d.totals[field], 0) / logged.length : 0;
  };
  return (
    <div class="page">
      <A class="back-link" href="/nutrition">
        Nutrition
      </A>
      <h1>Nutrition history</h1>
      <div class="nutrition-pair">
        <div class="field">
          <label for="history-show">Show</label>
          <select id="history-show" value={key()} onChange={(e) => setKey(e.currentTarget.value)}>
            <For each={MAIN_NUTRIENTS}>{(n) => <option value={n.key}>{n.name}</option>}</For>
          </select>
        </div>
        <div class="field">
          <label for="history-span">Over</label>
          <select
            id="history-span"
            value={String(span())}
            onChange={(e) => setSpan(Number(e.currentTarget.value))}
          >
            <option value="7">7 days</option>
            <option value="30">30 days</option>
            <option value="90">90 days</option>
          </select>
        </div>
      </div>
      <Show when={data()}>
        {(d) => (
          <Show
            when={d().days.length}
            fallback={
              <div class="empty">
                <p>Nothing logged in the last {span()} days.</p>
                <A class="button primary" href="/nutrition/add">
                  Add food
                </A>
              </div>
            }
          >
            <Chart
              label={`${info().name} by day`}
              labels={days().map((x) => x.slice(5))}
              series={[{ name: info().name, kind: "bar", values: days().map(valueOn) }]}
              references={[
                ...(target()?.min != null ? [{ value: target()!.min!, label: "at least" }] : []),
                ...(target()?.max != null ? [{ value: target()!.max!, label: "at most" }] : []),
              ]}
              height={200}
              min={0}
            />
            <Show when={within()}>
              <p>{within()}</p>
            </Show>
            <h2>On an average logged day</h2>
            <div class="nutrition-facts">
              <dl>
                <div>
                  <dt>Calories</dt>
                  <dd>{kcalText(average("kcal"))}</dd>
                </div>
                <div>
                  <dt>Protein</dt>
                  <dd>{amountText(average("proteinG"), "g")}</dd>
                </div>
                <div>
                  <dt>Carbs</dt>
                  <dd>{amountText(average("carbsG"), "g")}</dd>
                </div>
                <div>
                  <dt>Fat</dt>
                  <dd>{amountText(average("fatG"), "g")}</dd>
                </div>
              </dl>
            </div>
            <h2>Days</h2>
            <ul class="nutrition-list">
              <For each={[...d().days].reverse()}>
                {(x) => (
                  <li class="nutrition-row">
                    <A href={dayLink(x.date, today())}>{dayName(x.date)}</A>
                    <span>
                      {kcalText(x.totals.kcal)} · {amountText(x.totals.proteinG, "g")} protein
                    </span>
                  </li>
                )}
              </For>
            </ul>
          </Show>
        )}
      </Show>
    </div>
  );
}
