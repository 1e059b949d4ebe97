"""Updates from a local HTTPS server with a self-signed certificate that the
test build trusts, and releases signed with the minisign tool."""

import base64
import json
import subprocess
import threading
import time

import pytest

from harness import wait_for
from servers import UpdateServer

WARNING = "the update check failed"


@pytest.fixture
def release(desktop):
    server = UpdateServer(desktop.root)
    key = desktop.root / "release"
    subprocess.run(["minisign", "-G", "-W", "-f", "-p", f"{key}.pub", "-s", f"{key}.key"],
                   check=True, capture_output=True)
    marker = desktop.root / "installed"
    installer = desktop.root / "installer.sh"
    installer.write_bytes(f'#!/bin/sh\necho "$0" > "{marker}"\n'.encode())
    server.routes["/installer.sh"] = (200, "application/octet-stream", installer.read_bytes())

    def sign(trusted_comment):
        sig = desktop.root / "installer.sh.minisig"
        sig.unlink(missing_ok=True)
        subprocess.run(["minisign", "-S", "-s", f"{key}.key", "-m", str(installer), "-x", str(sig),
                        "-t", trusted_comment], check=True, capture_output=True)
        return base64.b64encode(sig.read_bytes()).decode()

    def publish(version, signature):
        manifest = {"version": version, "notes": "Fixes", "pub_date": "2026-12-18T10:00:00Z",
                    "platforms": {"linux-x86_64": {"url": server.origin + "/installer.sh",
                                                   "signature": signature}}}
        server.routes["/latest.json"] = (200, "application/json", json.dumps(manifest).encode())

    class Release:
        pass

    r = Release()
    r.server, r.sign, r.publish, r.marker = server, sign, publish, marker
    r.env = {
        "QV_TEST_UPDATE_MANIFEST": server.origin + "/latest.json",
        "QV_TEST_UPDATE_PUBLIC_KEY": base64.b64encode((desktop.root / "release.pub").read_bytes()).decode(),
        "QV_TEST_UPDATE_CA_FILE": str(server.cert),
    }
    yield r
    server.close()


def manifest_fetched(release):
    return wait_for(lambda: "/latest.json" in release.server.paths(), what="the manifest request")


def test_same_version_gives_no_notice(release, launch, desktop):
    release.publish("0.2.7", release.sign("version:0.2.7"))
    host = launch(env=release.env)
    manifest_fetched(release)
    assert release.server.requests[0] == ("/latest.json", "application/json")
    time.sleep(1)
    assert host.invoke("update_ready") == ("ok", False)
    assert "/installer.sh" not in release.server.paths()
    assert WARNING not in desktop.log_text()


def test_no_content_is_no_update_and_no_warning(release, launch, desktop):
    release.server.routes["/latest.json"] = (204, "", b"")
    host = launch(env=release.env)
    manifest_fetched(release)
    time.sleep(1)
    assert host.invoke("update_ready") == ("ok", False)
    assert WARNING not in desktop.log_text()


def test_signature_for_another_version_is_refused_and_logged(release, launch, desktop):
    release.publish("0.2.8", release.sign("version:0.2.9"))
    host = launch(env=release.env)
    wait_for(lambda: WARNING in desktop.log_text(), what="the warning in the log file")
    line = next(l for l in desktop.log_text().splitlines() if WARNING in l)
    assert "[warning] quorvantis_desktop::updates:" in line
    assert "0.2.9" in line
    assert "/installer.sh" in release.server.paths()
    assert host.invoke("update_ready") == ("ok", False)
    assert host.events("update-ready") == []


def test_failing_server_is_logged(release, launch, desktop):
    release.server.routes["/latest.json"] = (500, "text/plain", b"down")
    launch(env=release.env)
    wait_for(lambda: WARNING in desktop.log_text(), what="the warning in the log file")
    assert "500" in desktop.log_text()


def test_valid_release_is_ready_and_installs(release, launch, desktop):
    release.publish("0.2.8", release.sign("timestamp:1766052000 version:0.2.8"))
    host = launch(env=release.env)
    wait_for(lambda: host.invoke("update_ready") == ("ok", True), what="the downloaded update")
    assert ("/installer.sh", "application/octet-stream") in release.server.requests
    assert not release.marker.exists()
    try:
        host.invoke("install_update")
    except Exception:
        pass  # the host may end before it answers
    assert host.wait_exit() == 0
    wait_for(release.marker.exists, what="the installer to run")
    assert "installer.sh" in release.marker.read_text()
    assert WARNING not in desktop.log_text()


def test_page_that_listens_hears_update_ready(release, launch):
    release.publish("0.2.8", release.sign("version:0.2.8"))
    gate = release.server.gates["/installer.sh"] = threading.Event()
    host = launch(env=release.env)  # the page is loaded and listening
    assert host.invoke("update_ready") == ("ok", False)
    gate.set()
    wait_for(lambda: host.events("update-ready"), what="the update-ready event")
    assert host.events("update-ready") == [{"event": "update-ready", "payload": None}]
    assert host.invoke("update_ready") == ("ok", True)
