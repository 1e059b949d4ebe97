import { useAccount } from "../../lib/core/prefs/preferences";
import { displayName } from "../../lib/core/records/text";
import { Dashboard } from "../../dashboard/Dashboard";

/** "/": a greeting and the account's module tiles. */
export default function DashboardPage() {
  const account = useAccount();
  return (
    <div class="page">
      <h1>Dashboard</h1>
      <p class="lead">Today at a glance. Welcome, {account() ? displayName(account()!) : ""}.</p>
      <Dashboard />
    </div>
  );
}
