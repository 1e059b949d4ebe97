"""The release program with the embedded web client (web/dist at build time)."""

import base64
import hashlib
import os
import re
from pathlib import Path

import socket
import time
import subprocess
from urllib.parse import parse_qs, urlparse

import pytest

from conftest import PROGRAM, SERVICE
from harness import wait_for
from servers import Service

WEB_DIST = Path(os.environ.get("QV_HOST_WEB_DIST", Path(__file__).resolve().parents[3] / "web" / "dist"))


def test_embedded_web_client_loads_and_deep_routes_reload(launch):
    host = launch(binary=PROGRAM)
    assert host.url().startswith("quorvantis-app://localhost/")
    assert host.script("return document.title") == "Quorvantis"
    assert host.script("return typeof window.__QUORVANTIS_HOST__.invoke") == "function"
    # Every module script of the page was served and ran under the policy.
    assert host.script("return [...document.scripts].filter((s) => s.src).length") >= 1

    host.navigate("quorvantis-app://localhost/notes/123")
    wait_for(lambda: host.script("return document.readyState") == "complete", what="the reload")
    # The client may move on from the route by itself (the sign-in gate sends a
    # signed-out app elsewhere), so the address is only required to stay in
    # the app; what matters is that the deep address was answered with the
    # web client's shell, not an error page of the host.
    assert host.url().startswith("quorvantis-app://localhost/")
    assert host.script("return document.title").endswith("Quorvantis")
    assert host.script("return document.getElementById('root') !== null") is True
    assert host.script(
        "return document.querySelector('script[type=module][src^=\"/assets/\"]') !== null") is True
    assert host.quit() == 0


def test_policy_allows_the_pages_inline_scripts_and_nothing_else(launch):
    host = launch(binary=PROGRAM)
    policy = host._session("POST", "/execute/async", {"script": """
        const done = arguments[0];
        fetch('/').then((r) => done(r.headers.get('content-security-policy')), (e) => done(String(e)));""",
        "args": []})
    directives = dict(d.strip().split(" ", 1) for d in policy.split(";"))
    assert directives["default-src"] == "'self'"
    assert directives["object-src"] == "'none'"
    assert directives["style-src"] == "'self' 'unsafe-inline'"
    assert directives["connect-src"].startswith("'self' http://localhost:8080")
    script_src = directives["script-src"].split()
    assert script_src[:2] == ["'self'", "'wasm-unsafe-eval'"]
    index = WEB_DIST / "index.html"
    if index.exists():
        inline = re.findall(r"<script>(.*?)</script>", index.read_text(), re.S)
        for body in inline:
            digest = base64.b64encode(hashlib.sha256(body.encode()).digest()).decode()
            assert f"'sha256-{digest}'" in script_src
    assert host.quit() == 0


def port_is_free(port):
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # as the service listens
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def test_desktop_sign_in_with_the_web_client_and_a_restart(desktop, launch):
    """The release program's own pages: /login hands off to the browser, the
    link comes back through a second launch, and the session survives a restart."""
    if not (WEB_DIST / "index.html").exists() or not SERVICE.exists():
        pytest.fail("needs the built web client and service; the test command builds both first")
    # The web client and the release program both talk to the compiled-in origin.
    if not port_is_free(8080):
        pytest.fail("port 8080 (the compiled-in service origin) is taken: stop whatever listens there")
    service = Service(SERVICE, listen="127.0.0.1:8080")
    try:
        host = launch(binary=PROGRAM)
        wait_for(lambda: host.url().startswith("quorvantis-app://localhost/login"), what="/login")
        button = "//button[contains(., 'Sign in with your browser')]"
        wait_for(lambda: host.find(button), what="the desktop sign-in button")
        host.click(button, using="xpath")
        opened = wait_for(desktop.opened, what="the browser")[-1]
        assert opened.startswith("http://localhost:8080/desktop/sign-in?")
        query = parse_qs(urlparse(opened).query)

        email = "grace.desktop@example.com"
        code = service.desktop_code(service.browser_signs_in(email), query["challenge"][0])
        link = f"quorvantis://auth?code={code}&state={query['state'][0]}"
        assert subprocess.run([str(PROGRAM), link], env=desktop.env, timeout=30).returncode == 0

        wait_for(desktop.secret, what="the kept session token")
        wait_for(lambda: "/login" not in host.url(), what="the app after sign-in")
        time.sleep(1)
        signed_in_route = host.url()
        assert "/login" not in signed_in_route
        status, _, me = service.request("GET", "/api/iam/me",
                                        headers={"Authorization": f"Bearer {desktop.secret()}"})
        assert status == 200 and email in str(me)
        assert host.quit() == 0

        again = launch(binary=PROGRAM)
        # Signed in from the kept token: the app never sends the user to /login.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            assert "/login" not in again.url()
            time.sleep(0.1)
        assert again.quit() == 0
    finally:
        service.close()
