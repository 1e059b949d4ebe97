import { goTo } from "../../lib/core/commands/appCommands";
import { registerCommands } from "../../lib/core/commands/keyboard";
import type { Command } from "../../lib/core/commands/types";

/** The palette command of the account export (no keys). */
export function exportCommands(): Command[] {
  return [
    {
      id: "account.export.open",
      title: "Export your data",
      category: "Account",
      scope: "app",
      run: () => goTo("/account/export"),
    },
  ];
}

let registered = false;
export function registerExportCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(exportCommands());
}
