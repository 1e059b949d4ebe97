"""The real window under Xvfb: bridge, credential store, single instance,
window policies, quit sequence and the served page."""

import base64
import hashlib
import subprocess
import sys
import time
from urllib.parse import parse_qs, urlparse

import pytest
from pathlib import Path

from conftest import TEST_PROGRAM
from harness import IDENTIFIER, wait_for
from servers import Recorder


@pytest.fixture
def recorder():
    r = Recorder()
    yield r
    r.close()


def test_bridge_refuses_unknown_commands_and_bad_arguments(launch):
    host = launch()
    assert host.invoke("no_such_command") == ("error", "command no_such_command not found")
    status, message = host.invoke("zoom", {"step": 300})
    assert status == "error" and "step" in message
    width = host.script("return document.documentElement.clientWidth")
    assert host.invoke("zoom", {"step": 5}) == ("ok", None)
    assert abs(host.script("return document.documentElement.clientWidth") - width / 1.1) <= 1
    for _ in range(25):
        assert host.invoke("zoom", {"step": 1}) == ("ok", None)
    assert abs(host.script("return document.documentElement.clientWidth") - width / 3.0) <= 1
    assert host.invoke("zoom", {"step": 0}) == ("ok", None)
    assert host.script("return document.documentElement.clientWidth") == width
    assert host.invoke("update_ready") == ("ok", False)
    assert host.invoke("install_update") == ("ok", None)
    assert host.quit() == 0


def test_token_is_kept_in_the_secret_service_across_a_restart(desktop, launch):
    host = launch()
    assert host.invoke("forget_session_token") == ("ok", None)
    assert host.invoke("session_token") == ("ok", None)
    for bad in ["", "a" * 257, "abc.def", "abc="]:
        assert host.invoke("keep_session_token", {"token": bad}) == ("error", "not a session token")
    token = "T" * 256
    assert host.invoke("keep_session_token", {"token": token}) == ("ok", None)
    assert desktop.secret() == token
    host.script("localStorage.setItem('quorvantis:probe', 'kept')")
    assert host.quit() == 0

    again = launch()
    assert again.invoke("session_token") == ("ok", token)
    # The page's own storage lives in the per-user data directory too.
    assert again.script("return localStorage.getItem('quorvantis:probe')") == "kept"
    assert (Path(desktop.env["XDG_DATA_HOME"]) / IDENTIFIER).is_dir()
    assert again.invoke("keep_session_token", {"token": "abc.def"}) == ("error", "not a session token")
    assert again.invoke("session_token") == ("ok", token)
    assert again.invoke("forget_session_token") == ("ok", None)
    assert again.invoke("session_token") == ("ok", None)
    assert desktop.secret() is None
    assert again.quit() == 0


def wrong_of(state):
    return state[:-1] + ("A" if state[-1] != "A" else "B")


def challenge_of(verifier):
    digest = hashlib.sha256(verifier.encode()).digest()
    return base64.urlsafe_b64encode(digest).rstrip(b"=").decode()


def test_second_launch_hands_its_link_to_the_first_and_ends(desktop, launch):
    host = launch()
    assert host.invoke("start_sign_in") == ("ok", None)
    opened = wait_for(desktop.opened, what="the browser to be asked")[-1]
    assert opened.startswith("http://localhost:8080/desktop/sign-in?challenge=")
    query = parse_qs(urlparse(opened).query)
    state, challenge = query["state"][0], query["challenge"][0]

    def second_launch(*args):
        return subprocess.run([str(TEST_PROGRAM), *args], env=desktop.env, timeout=30,
                              capture_output=True).returncode

    # A link opened through the user's scheme registration starts the
    # program, which hands it over like any second launch.
    script = Path(__file__).resolve().parents[2] / "scripts" / "install-desktop-entry.sh"
    subprocess.run(["bash", str(script), str(TEST_PROGRAM), IDENTIFIER, "quorvantis"],
                   env=desktop.env, check=True, capture_output=True)
    entry = Path(desktop.env["XDG_DATA_HOME"]) / "applications" / f"{IDENTIFIER}.desktop"
    assert "MimeType=x-scheme-handler/quorvantis;" in entry.read_text()

    assert second_launch(f"quorvantis://auth?code=first&state={wrong_of(state)}") == 0
    link = f"quorvantis://auth/x?code=second%2Dcode&state={state}"
    assert subprocess.run(["gio", "open", link], env=desktop.env, timeout=30).returncode == 0
    event = wait_for(lambda: host.events("sign-in"), what="the sign-in event")
    assert len(event) == 1
    payload = event[0]["payload"]
    assert payload["code"] == "second-code"
    assert payload["deviceName"] == "Quorvantis for Linux"
    assert challenge_of(payload["codeVerifier"]) == challenge

    # The same link again is ignored: the pending sign-in was taken.
    assert second_launch(f"quorvantis://auth?code=again&state={state}") == 0
    time.sleep(0.5)
    assert len(host.events("sign-in")) == 1
    assert len(desktop.visible_windows()) == 1
    assert len(host.window_handles()) == 1
    assert host.process.poll() is None
    assert host.quit() == 0


def test_quit_hides_tells_the_page_and_exits_one_second_later(recorder, launch, desktop):
    host = launch(env={"QV_TEST_SERVICE_ORIGIN": recorder.origin})
    host.script(f"window.qvTest.serviceOrigin = {recorder.origin!r}")
    asked = time.monotonic()
    assert host.invoke("quit") == ("ok", None)
    flushed = wait_for(lambda: [r for r in recorder.requests if r[2] == "/flushed"], what="the flush")
    assert flushed[0][3] == "pending edit"
    # The page heard `quitting` with its window already hidden, and the host
    # waits out the grace period.
    assert desktop.visible_windows() == []
    assert host.process.poll() is None
    assert host.wait_exit() == 0
    assert time.monotonic() - asked >= 1.0


def test_close_request_runs_the_quit_sequence(recorder, launch, desktop):
    host = launch(env={"QV_TEST_SERVICE_ORIGIN": recorder.origin})
    host.script(f"window.qvTest.serviceOrigin = {recorder.origin!r}")
    (window,) = desktop.visible_windows()
    subprocess.run([sys.executable, "-c", CLOSE_WINDOW, window], env=desktop.env, check=True)
    wait_for(lambda: [r for r in recorder.requests if r[2] == "/flushed"], what="the flush")
    assert host.wait_exit() == 0


# Sends WM_DELETE_WINDOW, as a window manager does for the close button.
CLOSE_WINDOW = """
import sys
from Xlib import X, display, protocol
d = display.Display()
w = d.create_resource_object("window", int(sys.argv[1]))
delete = d.intern_atom("WM_DELETE_WINDOW")
event = protocol.event.ClientMessage(window=w, client_type=d.intern_atom("WM_PROTOCOLS"),
                                     data=(32, [delete, X.CurrentTime, 0, 0, 0]))
w.send_event(event, event_mask=X.NoEventMask)
d.flush()
"""


def test_links_new_windows_and_external_addresses(launch, desktop):
    host = launch()
    host.click("#app-blank")
    wait_for(lambda: host.events("navigate"), what="navigate")
    assert host.events("navigate")[0]["payload"] == "/notes/42?tab=1#part"
    assert host.script("return document.getElementById('route').textContent") == "/notes/42?tab=1#part"

    host.click("#external")
    host.click("#external-blank")
    host.click("#external-noopener")
    host.click("#phone")
    host.click("#mail")
    # The note editor opens outside links this way: no opener, no referrer.
    host.script("window.open('https://example.test/editor', '_blank', 'noopener,noreferrer')")
    host.script("window.open('https://example.test/opened'); window.open('/notes/7')")
    wait_for(lambda: len(desktop.opened()) >= 6, what=f"the URL opener (so far {desktop.opened()})")
    time.sleep(0.5)
    # Each address starts its own handler process, so they may finish in any order.
    assert sorted(desktop.opened()) == [
        "https://example.test/blank",
        "https://example.test/editor",
        "https://example.test/opened",
        "https://example.test/page",
        "https://example.test/rendered",
        "mailto:someone@example.test",
    ]
    assert [e["payload"] for e in host.events("navigate")] == ["/notes/42?tab=1#part", "/notes/7"]
    assert host.url().startswith("quorvantis-app://localhost/")
    assert len(host.window_handles()) == 1
    assert len(desktop.visible_windows()) == 1
    assert host.process.poll() is None


def test_page_is_served_from_the_asset_table_under_its_policy(launch, recorder):
    host = launch()
    host.navigate("quorvantis-app://localhost/notes/123")
    wait_for(lambda: host.script("return document.readyState") == "complete", what="reload")
    assert host.script("return document.getElementById('route').textContent") == "/notes/123"
    assert host.script("return window.qvTest.desktop") is True

    wasm = host._session("POST", "/execute/async", {"script": """
        const done = arguments[0];
        fetch('/assets/tiny.wasm')
          .then((r) => WebAssembly.compileStreaming(Promise.resolve(r)).then(() => r.headers.get('content-type')))
          .then(done, (e) => done('failed: ' + e));""", "args": []})
    assert wasm == "application/wasm"

    # Neither scripts nor connections reach an origin outside the policy.
    blocked = host._session("POST", "/execute/async", {"script": """
        const [origin, done] = arguments;
        const script = document.createElement('script');
        script.src = origin + '/evil.js';
        const loaded = new Promise((resolve) => { script.onload = () => resolve('loaded'); script.onerror = () => resolve('blocked'); });
        document.head.appendChild(script);
        const fetched = fetch(origin + '/x').then(() => 'fetched', () => 'blocked');
        Promise.all([loaded, fetched]).then(done);""", "args": [recorder.origin]})
    assert blocked == ["blocked", "blocked"]
    assert recorder.requests == []


def test_second_launch_gives_up_when_the_first_is_unreachable(desktop):
    # A running instance that holds the lock but never answers.
    import fcntl
    lock = open(Path(desktop.env["XDG_RUNTIME_DIR"]) / f"{IDENTIFIER}.lock", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    try:
        ended = subprocess.run([str(TEST_PROGRAM), "quorvantis://auth?code=c&state=s"],
                               env=desktop.env, timeout=30, capture_output=True, text=True)
    finally:
        lock.close()
    assert ended.returncode == 0
    assert "[warning]" in ended.stdout and "could not be reached" in ended.stdout
    assert desktop.visible_windows() == []


def test_setup_failure_ends_with_the_message_and_no_window(desktop):
    env = {k: v for k, v in desktop.env.items() if k != "DISPLAY"}
    ended = subprocess.run([str(TEST_PROGRAM)], env=env, timeout=30, capture_output=True, text=True)
    assert ended.returncode != 0
    assert "the desktop app builds" in ended.stderr

    broken_key = {**desktop.env, "QV_TEST_UPDATE_MANIFEST": "https://127.0.0.1:9/latest.json",
                  "QV_TEST_UPDATE_PUBLIC_KEY": "not a key"}
    ended = subprocess.run([str(TEST_PROGRAM)], env=broken_key, timeout=30, capture_output=True, text=True)
    assert ended.returncode != 0
    assert "the desktop app builds" in ended.stderr
    assert desktop.visible_windows() == []
