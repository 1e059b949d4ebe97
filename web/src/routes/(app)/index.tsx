import { useAccount } from "../../lib/core/prefs/preferences";
import { useVisibleApps } from "../../lib/core/prefs/preferences";
import { displayName } from "../../lib/core/records/text";
import { For } from "solid-js";
import { NavIcon } from "../../ui/Icon";

/** The start page until the dashboard's tiles arrive: a greeting and the areas. */
export default function DashboardPage() {
  const account = useAccount();
  const apps = useVisibleApps();
  return (
    <div class="page">
      <h1>Dashboard</h1>
      <p class="lead">Today at a glance. Welcome, {account() ? displayName(account()!) : ""}.</p>
      <ul class="tile-grid">
        <For each={apps().filter((a) => a.link !== "/")}>
          {(a) => (
            <li class="tile">
              <a href={a.link}>
                <NavIcon name={a.icon} size={22} />
                <strong>{a.label}</strong>
                <span class="muted">{a.description}</span>
              </a>
            </li>
          )}
        </For>
      </ul>
    </div>
  );
}
