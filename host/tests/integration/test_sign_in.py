"""The whole desktop sign-in against the real service on loopback: the
browser's side is done by an HTTP client, the page's side by the test page."""

import json
import re
import subprocess
import tempfile
import time
import shutil
import urllib.request
from pathlib import Path
from urllib.parse import parse_qs, urlparse

import pytest

from conftest import SERVICE, TEST_PROGRAM
from harness import wait_for


class Service:
    def __init__(self):
        self.data = Path(tempfile.mkdtemp(prefix="qv-host-service-"))
        self.process = subprocess.Popen(
            [str(SERVICE), "--listen", "127.0.0.1:0", "--data-dir", str(self.data)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
        )
        output = ""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if not line:
                break
            output += line
            m = re.search(r"listening on (http://127\.0\.0\.1:\d+)", line)
            if m:
                self.origin = m.group(1)
                return
        raise AssertionError(f"the service did not start:\n{output}")

    def request(self, method, path, body=None, headers=None):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.origin + path, data=data, method=method,
                                     headers={"Content-Type": "application/json", **(headers or {})})
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                text = r.read().decode()
                return r.status, r.headers, json.loads(text) if text else None
        except urllib.error.HTTPError as e:
            return e.code, e.headers, e.read().decode()

    def sign_in_link(self, email):
        def find():
            for f in sorted((self.data / "outbox").glob("*.eml"), reverse=True):
                text = f.read_text()
                if f"To: {email}" in text:
                    m = re.search(r"/iam/verify\?token=([A-Za-z0-9_-]+)", text)
                    if m:
                        return m.group(1)
            return None
        return wait_for(find, what="the sign-in e-mail")

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.data, ignore_errors=True)


@pytest.fixture
def service():
    if not SERVICE.exists():
        pytest.skip(f"{SERVICE} is not built")
    s = Service()
    yield s
    s.close()


def browser_signs_in(service, email):
    """What the user's browser does: sign in on the web, then ask for a code."""
    status, _, _ = service.request("POST", "/api/iam/magic-link",
                                   {"email": email, "timezone": "Europe/Berlin", "weekStartDay": 1})
    assert status == 204
    token = service.sign_in_link(email)
    status, headers, body = service.request("POST", "/api/iam/verify", {"token": token, "confirm": True})
    assert status == 200, body
    cookie = next(c.split(";")[0] for c in headers.get_all("Set-Cookie")
                  if c.startswith("__Host-quorvantis_session="))
    return cookie


def test_desktop_sign_in_through_the_browser(service, launch, desktop):
    host = launch(env={"QV_TEST_SERVICE_ORIGIN": service.origin})
    host.script(f"window.qvTest.serviceOrigin = {service.origin!r}")
    assert host.invoke("session_token") == ("ok", None)

    assert host.invoke("start_sign_in") == ("ok", None)
    opened = wait_for(desktop.opened, what="the browser")[-1]
    assert opened.startswith(service.origin + "/desktop/sign-in?")
    query = parse_qs(urlparse(opened).query)

    email = "ada.desktop@example.com"
    cookie = browser_signs_in(service, email)
    status, _, answer = service.request("POST", "/api/iam/desktop/codes",
                                        {"challenge": query["challenge"][0]}, {"Cookie": cookie})
    assert status == 200, answer
    link = f"quorvantis://auth?code={answer['code']}&state={query['state'][0]}"

    # The operating system starts the program with the link.
    handed = subprocess.run([str(TEST_PROGRAM), link], env=desktop.env, timeout=30)
    assert handed.returncode == 0

    account = wait_for(lambda: host.script("return window.qvTest.account") or
                       (host.script("return window.qvTest.errors") or None),
                       what="the signed-in account")
    assert isinstance(account, dict), account
    assert account.get("email", account.get("account", {}).get("email")) == email

    # The token the page kept is in the Secret Service and is a bearer token
    # the service accepts.
    token = desktop.secret()
    assert token and host.invoke("session_token") == ("ok", token)
    status, _, me = service.request("GET", "/api/iam/me", headers={"Authorization": f"Bearer {token}"})
    assert status == 200 and json.dumps(me).count(email) >= 1
    assert host.quit() == 0
