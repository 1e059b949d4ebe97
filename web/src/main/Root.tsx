import { Router } from "@solidjs/router";
import type { JSX } from "solid-js";
import { ThemeProvider } from "../lib/core/prefs/theme";
import { canonicalPath, routes } from "../routes";
import { RouteTracker } from "./RouteTracker";
import { ProgressBar } from "../ui/ProgressBar";
import { RootErrorBoundary } from "../ui/ErrorViews";
import { AppNoticeRegion } from "../ui/AppNotice";
import { LiveRegions } from "../ui/LiveRegions";
import { ConfirmDialogHost } from "../ui/ConfirmDialog";
import { DesktopShell } from "../shell/DesktopShell";
import { isDesktop } from "../lib/core/runtime";

function RootLayout(props: { children?: JSX.Element }) {
  return (
    <>
      <RouteTracker />
      <ProgressBar />
      {isDesktop && <DesktopShell />}
      <RootErrorBoundary>{props.children}</RootErrorBoundary>
      <AppNoticeRegion />
      <LiveRegions />
      <ConfirmDialogHost />
    </>
  );
}

/** Theme, router with the route table, and the pieces every page shares. */
export function Root() {
  return (
    <ThemeProvider>
      <Router root={RootLayout} transformUrl={canonicalPath}>
        {routes}
      </Router>
    </ThemeProvider>
  );
}
