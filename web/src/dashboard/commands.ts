import { registerCommands, registerScope, type Command } from "../lib/core/commands";

export interface DashboardContext {
  customize: () => void;
}

let registered = false;

/** "Customize dashboard", answering while the dashboard is shown. */
export function registerDashboardCommands(): void {
  if (registered) return;
  registered = true;
  registerScope({ id: "dashboard", title: "Dashboard", kind: "module" });
  registerCommands([
    {
      id: "dashboard.customize",
      title: "Customize dashboard",
      category: "Dashboard",
      scope: "dashboard",
      icon: "home",
      keywords: ["tiles", "modules", "edit"],
      run: (ctx: DashboardContext) => ctx.customize(),
    } satisfies Command<DashboardContext>,
  ] as Command[]);
}
