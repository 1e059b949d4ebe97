import { createAsync, useLocation, type RouteSectionProps } from "@solidjs/router";
import { Show, Suspense, createEffect, on, onCleanup, onMount } from "solid-js";
import { authGuard } from "../../lib/core/auth/session";
import { AccountProvider } from "../../lib/core/prefs/preferences";
import { sectionTitle } from "../../lib/core/nav";
import { watchPageTitle } from "../../lib/core/shell/pageTitle";
import { Sidebar } from "../../shell/Sidebar";
import { RefreshProblemNotice } from "../../shell/RefreshProblems";
import { PageErrorBoundary } from "../../ui/ErrorViews";
import { PageSkeleton } from "../../ui/Skeleton";
import { ToastRegions } from "../../ui/Toasts";
import { KeyboardShortcuts } from "../../ui/shortcuts/KeyboardShortcuts";
import { UploadsPanel } from "../../files/uploads/UploadsPanel";
import { SearchPalette } from "../../ui/palette/SearchPalette";

/** The authenticated application layout: skip link, navigation, notices and the main region. */
export default function AppLayout(props: RouteSectionProps) {
  const account = createAsync(() => authGuard());
  // The navigation and notices read the account without failing; a failed read reaches the
  // page error boundary through the main region below.
  const knownAccount = () => {
    try {
      return account();
    } catch {
      return undefined;
    }
  };
  const location = useLocation();
  let main: HTMLElement | undefined;

  onMount(() => {
    if (main) onCleanup(watchPageTitle(main));
  });

  // After every navigation but the first, the main region takes focus unless focus is already
  // inside it or inside a dialog.
  createEffect(
    on(
      () => location.pathname,
      () => {
        const active = document.activeElement;
        if (!main || (active && (main.contains(active) || active.closest("dialog,[role=dialog]"))))
          return;
        main.focus({ preventScroll: true });
      },
      { defer: true },
    ),
  );

  return (
    <AccountProvider account={knownAccount}>
      <div class="app-layout">
        <a
          class="skip-link"
          href="#main"
          onClick={(e) => {
            e.preventDefault();
            main?.focus();
          }}
        >
          Skip to content
        </a>
        <Show when={knownAccount()} fallback={<div class="sidebar sidebar-placeholder" />}>
          <Sidebar />
        </Show>
        <main id="main" ref={main} tabindex="-1">
          <PageErrorBoundary>
            <Suspense fallback={<PageSkeleton title={sectionTitle(location.pathname)} />}>
              <Show when={account()}>{props.children}</Show>
            </Suspense>
          </PageErrorBoundary>
        </main>
        <RefreshProblemNotice />
        <ToastRegions />
        <Show when={account()}>
          <KeyboardShortcuts />
          <SearchPalette />
          <UploadsPanel />
        </Show>
      </div>
    </AccountProvider>
  );
}
