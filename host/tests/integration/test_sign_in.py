"""The whole desktop sign-in against the real service on loopback: the
browser's side is done by an HTTP client, the page's side by the test page."""

import json
import subprocess
from urllib.parse import parse_qs, urlparse

import pytest

from conftest import SERVICE, TEST_PROGRAM
from harness import wait_for
from servers import Service


@pytest.fixture
def service():
    if not SERVICE.exists():
        pytest.fail(f"{SERVICE} is not built; the test command builds it before this suite")
    s = Service(SERVICE)
    yield s
    s.close()


def test_desktop_sign_in_through_the_browser(service, launch, desktop):
    host = launch(env={"QV_TEST_SERVICE_ORIGIN": service.origin})
    host.script(f"window.qvTest.serviceOrigin = {service.origin!r}")
    assert host.invoke("session_token") == ("ok", None)

    assert host.invoke("start_sign_in") == ("ok", None)
    opened = wait_for(desktop.opened, what="the browser")[-1]
    assert opened.startswith(service.origin + "/desktop/sign-in?")
    query = parse_qs(urlparse(opened).query)

    email = "ada.desktop@example.com"
    cookie = service.browser_signs_in(email)
    code = service.desktop_code(cookie, query["challenge"][0])
    link = f"quorvantis://auth?code={code}&state={query['state'][0]}"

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
