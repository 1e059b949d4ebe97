import { A } from "@solidjs/router";
import { AdminOnly } from "../../../admin/AdminOnly";

export default function AdminHomePage() {
  return (
    <AdminOnly>
      <div class="page narrow">
        <h1>Admin</h1>
        <p class="lead">Internal tools, visible to admins only.</p>
        <ul class="manage-list">
          <li class="manage-row">
            <A href="/admin/feedback">Feedback inbox</A>
            <p class="muted">Read, triage, and archive what users have sent in.</p>
          </li>
        </ul>
      </div>
    </AdminOnly>
  );
}
