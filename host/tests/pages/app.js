// The integration tests' stand-in for the web client: it records what the
// host sends and performs the page's side of the desktop sign-in.
const host = window.__QUORVANTIS_HOST__;
const record = {
  desktop: Boolean(host),
  serviceOrigin: null,
  events: [],
  errors: [],
  account: null,
};
window.qvTest = record;

const showRoute = () => {
  document.getElementById("route").textContent = location.pathname + location.search + location.hash;
};
showRoute();

const service = (path, init) => fetch(record.serviceOrigin + path, init);

async function completeSignIn(payload) {
  const answer = await service("/api/iam/desktop/token", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(payload),
  });
  if (!answer.ok) throw new Error(`token exchange answered ${answer.status}`);
  const { token } = await answer.json();
  await host.invoke("keep_session_token", { token });
  const stored = await host.invoke("session_token");
  const me = await service("/api/iam/me", { headers: { Authorization: `Bearer ${stored}` } });
  if (!me.ok) throw new Error(`me answered ${me.status}`);
  record.account = await me.json();
}

if (host) {
  for (const name of ["sign-in", "navigate", "quitting", "update-ready"]) {
    host.listen(name, ({ event, payload }) => record.events.push({ event, payload }));
  }
  host.listen("navigate", ({ payload }) => {
    history.pushState(null, "", payload);
    showRoute();
  });
  host.listen("quitting", () => {
    // What the web client does on "pagehide": flush pending work.
    service("/flushed", { method: "POST", keepalive: true, body: "pending edit" });
  });
  host.listen("sign-in", ({ payload }) => {
    completeSignIn(payload).catch((error) => record.errors.push(String(error)));
  });
}
