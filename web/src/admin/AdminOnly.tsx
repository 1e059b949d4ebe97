import { Show, type JSX } from "solid-js";
import { hasPermission } from "../lib/core/auth/account";
import { useAccount } from "../lib/core/prefs/preferences";

/** Staff pages: anyone without `administer` sees the ordinary "Page not found". */
export function AdminOnly(props: { children: JSX.Element }) {
  const account = useAccount();
  return (
    <Show when={account() !== undefined}>
      <Show
        when={hasPermission(account(), "administer")}
        fallback={
          <div class="page narrow">
            <h1>Page not found</h1>
            <p>That page does not exist. Check the address.</p>
            <a class="button primary" href="/">
              Back home
            </a>
          </div>
        }
      >
        {props.children}
      </Show>
    </Show>
  );
}
