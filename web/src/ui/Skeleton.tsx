/** The placeholder a page shows while its data loads. */
export function PageSkeleton(props: { title?: string }) {
  return (
    <div class="page skeleton" aria-busy="true">
      <h1 class="skeleton-title">{props.title ?? "Loading"}</h1>
      <div class="skeleton-line" style={{ width: "60%" }} />
      <div class="skeleton-block" />
      <div class="skeleton-line" style={{ width: "40%" }} />
      <div class="skeleton-block" />
    </div>
  );
}
