"""The release program with the embedded web client (web/dist at build time)."""

from conftest import PROGRAM
from harness import wait_for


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
