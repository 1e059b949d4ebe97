"""The release program with the embedded web client (web/dist at build time)."""

import base64
import hashlib
import os
import re
from pathlib import Path

from conftest import PROGRAM
from harness import wait_for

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
    assert host.url() == "quorvantis-app://localhost/notes/123"
    assert host.script("return document.title") == "Quorvantis"
    assert host.script("return document.getElementById('root') !== null") is True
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
