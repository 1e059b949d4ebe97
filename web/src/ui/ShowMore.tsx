import { onCleanup, onMount } from "solid-js";

/**
 * The "show more" button of a paged list. It also loads the next page by itself when it comes
 * within 1200 pixels of the visible area, and fetches ahead when pointed at or focused.
 */
export function ShowMoreButton(props: {
  label?: string;
  pending: boolean;
  loadMore: () => void;
  prefetchMore: () => void;
}) {
  let button: HTMLButtonElement | undefined;
  onMount(() => {
    if (!button || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting) && !props.pending) props.loadMore();
      },
      { rootMargin: "1200px" },
    );
    observer.observe(button);
    onCleanup(() => observer.disconnect());
  });
  return (
    <button
      ref={button}
      type="button"
      class="button show-more"
      disabled={props.pending}
      aria-busy={props.pending}
      onClick={() => props.loadMore()}
      onPointerEnter={() => props.prefetchMore()}
      onFocus={() => props.prefetchMore()}
    >
      {props.label ?? "Show more"}
    </button>
  );
}
