import { createAsync } from "@solidjs/router";
import { For, Show, createSignal, type JSX } from "solid-js";
import { accountOverview, updateAccount } from "../../../account/data";
import {
  deviceLabel,
  signOutDevice,
  signOutEverywhereElse,
  signedInDevices,
  type SignedInDevice,
} from "../../../account/devices";
import { hasPermission } from "../../../lib/core/auth/account";
import { signOut } from "../../../lib/core/auth/session";
import { displayMessage } from "../../../lib/core/api/errors";
import { busyTracker, whenSettled } from "../../../lib/core/cache";

function Row(props: { title: string; description: string; children: JSX.Element }) {
  return (
    <li class="manage-row">
      <div>
        <h3>{props.title}</h3>
        <p class="muted">{props.description}</p>
      </div>
      <div class="row-action">{props.children}</div>
    </li>
  );
}

function NameForm(props: { stored: string }) {
  const [name, setName] = createSignal(props.stored);
  const [status, setStatus] = createSignal<{ ok: boolean; text: string }>();
  const [saving, setSaving] = createSignal(false);
  const canSave = () => name().trim() !== "" && name().trim() !== props.stored && !saving();
  const save = (e: Event) => {
    e.preventDefault();
    if (!canSave()) return;
    setSaving(true);
    setStatus(undefined);
    const p = updateAccount({ name: name().trim() });
    whenSettled(p, () => setStatus({ ok: true, text: "Saved." }));
    p.catch((error) => setStatus({ ok: false, text: displayMessage(error) })).finally(() =>
      setSaving(false),
    );
  };
  return (
    <form class="name-form" onSubmit={save}>
      <label for="account-name">Name</label>
      <p id="account-name-desc" class="field-description">
        What we call you, for example when greeting you in chat.
      </p>
      <div class="row">
        <input
          id="account-name"
          aria-describedby="account-name-desc"
          value={name()}
          onInput={(e) => {
            const cut = [...e.currentTarget.value].slice(0, 80).join("");
            if (cut !== e.currentTarget.value) e.currentTarget.value = cut;
            setName(cut);
          }}
        />
        <button type="submit" class="button primary" disabled={!canSave()}>
          Save
        </button>
      </div>
      <Show when={status()}>
        <p
          class={status()!.ok ? "status-line" : "form-error"}
          role={status()!.ok ? "status" : "alert"}
        >
          {status()!.text}
        </p>
      </Show>
    </form>
  );
}

function when(iso: string): string {
  const d = new Date(iso);
  return Number.isNaN(d.getTime())
    ? iso
    : d.toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });
}

/** Every browser and app signed in to this account, each with its own "Sign out". */
function DevicesSection() {
  const devices = createAsync(() => signedInDevices());
  const actions = busyTracker();
  const [failure, setFailure] = createSignal<string>();
  const run = (key: string, action: () => Promise<unknown>) =>
    actions.track(key, async () => {
      setFailure(undefined);
      try {
        await action();
      } catch (error) {
        setFailure(`Could not sign out: ${displayMessage(error)}`);
      }
    });
  const others = () => (devices() ?? []).filter((d) => !d.current).length;
  return (
    <section id="signed-in-devices" aria-labelledby="devices-heading">
      <h2 id="devices-heading">Signed-in devices</h2>
      <ul class="manage-list">
        <For each={devices() ?? []}>
          {(device: SignedInDevice) => (
            <Row
              title={device.current ? `${deviceLabel(device)} (this device)` : deviceLabel(device)}
              description={`Signed in ${when(device.createdAt)}, last used ${when(device.lastUsedAt)}`}
            >
              <button
                type="button"
                class="button"
                aria-label={`Sign out ${deviceLabel(device)}${device.current ? " (this device)" : ""}`}
                disabled={actions.isBusy()}
                onClick={() => run(`device:${device.id}`, () => signOutDevice(device))}
              >
                Sign out
              </button>
            </Row>
          )}
        </For>
      </ul>
      <button
        type="button"
        class="button"
        disabled={actions.isBusy() || others() === 0}
        onClick={() => run("others", () => signOutEverywhereElse())}
      >
        Sign out everywhere else
      </button>
      <Show when={failure()}>
        <p class="form-error" role="status">
          {failure()}
        </p>
      </Show>
    </section>
  );
}

export default function AccountPage() {
  const account = createAsync(() => accountOverview());
  const actions = busyTracker();
  const [failure, setFailure] = createSignal<string>();
  const doSignOut = () =>
    actions.track("sign-out", async () => {
      setFailure(undefined);
      try {
        await signOut();
      } catch (error) {
        setFailure(`Could not sign out: ${displayMessage(error)}`);
      }
    });
  return (
    <div class="page narrow">
      <h1>Account</h1>
      <Show when={account()}>
        {(a) => (
          <>
            <p class="account-email">
              {a().email}
              <Show when={hasPermission(a(), "administer")}>
                <span class="badge">Admin</span>
              </Show>
            </p>
            <NameForm stored={a().name ?? ""} />
          </>
        )}
      </Show>
      <section aria-labelledby="manage-heading">
        <h2 id="manage-heading">Manage</h2>
        <ul class="manage-list">
          <Row title="App settings" description="Preferences for notes and other features.">
            <a class="button" href="/account/settings">
              Open
            </a>
          </Row>
          <Row
            title="Keyboard shortcuts"
            description="See and change the keys for anything in the app."
          >
            <a class="button" href="/account/shortcuts">
              Shortcuts
            </a>
          </Row>
          <Row
            title="Set up Quorvantis"
            description="Add the starter kit again. Anything you already have is left alone."
          >
            <a class="button" href="/setup">
              Set up
            </a>
          </Row>
          <Row title="Sign out" description="End this session on this device.">
            <button
              type="button"
              class="button"
              data-track="sign_out"
              disabled={actions.isBusy()}
              onClick={doSignOut}
            >
              Sign out
            </button>
          </Row>
          <Row
            title="Delete account"
            description="Permanently delete your account and everything in it: notes, chats, files, diagrams and all the rest. This can't be undone. Export first if you want a copy."
          >
            <a class="button danger" href="/account/delete" data-track="delete_account_start">
              Delete
            </a>
          </Row>
        </ul>
        <Show when={failure()}>
          <p class="form-error" role="status">
            {failure()}
          </p>
        </Show>
      </section>
      <DevicesSection />
      <section aria-labelledby="legal-heading">
        <h2 id="legal-heading">Legal</h2>
        <ul class="manage-list">
          <For
            each={[
              {
                title: "Privacy Policy",
                description: "What we collect, who processes it, and how it is protected.",
                href: "/privacy",
              },
              { title: "Terms of Service", description: "", href: "/terms" },
            ]}
          >
            {(l) => (
              <Row title={l.title} description={l.description}>
                <a class="button" href={l.href}>
                  Read
                </a>
              </Row>
            )}
          </For>
        </ul>
      </section>
    </div>
  );
}
