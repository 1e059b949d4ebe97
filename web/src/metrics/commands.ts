import { createSignal } from "solid-js";
import { goTo } from "../lib/core/commands/appCommands";
import { registerCommands } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";

/** The metric page shown now, for "Log an entry". */
const [currentMetric, setCurrent] = createSignal<string>();
export const setCurrentMetric = setCurrent;

/** The palette commands of metrics and goals (no keys). */
export function metricsCommands(): Command[] {
  return [
    {
      id: "metrics.new",
      title: "New metric",
      category: "Metrics",
      scope: "app",
      icon: "metrics",
      run: () => goTo("/metrics/create"),
    },
    {
      id: "metrics.log",
      title: "Log an entry",
      category: "Metrics",
      scope: "app",
      icon: "metrics",
      visible: () => currentMetric() !== undefined,
      enabled: () => currentMetric() !== undefined,
      run: () => {
        const id = currentMetric();
        if (!id) return false;
        goTo(`/metrics/${id}/log`);
      },
    },
    {
      id: "goals.new",
      title: "New goal",
      category: "Goals",
      scope: "app",
      icon: "goals",
      run: () => goTo("/goals/create"),
    },
  ];
}

let registered = false;
export function registerMetricsCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(metricsCommands());
}
