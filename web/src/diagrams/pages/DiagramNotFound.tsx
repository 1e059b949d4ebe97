import { A } from "@solidjs/router";

export function DiagramNotFound() {
  return (
    <div class="page diagram-not-found">
      <h1>Diagram not found</h1>
      <p>This diagram no longer exists.</p>
      <A href="/diagrams">All diagrams</A>
    </div>
  );
}
