import os
from pathlib import Path

import pytest

from harness import Desktop, HostWindow

BUILD = Path(os.environ.get("QV_BUILD", Path(__file__).resolve().parents[3] / "build"))
HOST_BUILD = Path(os.environ.get("QV_HOST_BUILD", BUILD))
PROGRAM = HOST_BUILD / "bin" / "quorvantis"
TEST_PROGRAM = HOST_BUILD / "host" / "quorvantis-testhost"
SERVICE = Path(os.environ.get("QV_SERVICE", BUILD / "bin" / "quorvantis-service"))


@pytest.fixture
def desktop():
    d = Desktop()
    yield d
    d.close()


@pytest.fixture
def launch(desktop):
    """Starts hosts in the desktop; any still running at the end are killed."""
    started = []

    def start(binary=TEST_PROGRAM, env=None, args=()):
        window = HostWindow(desktop, binary, env=env, args=args)
        started.append(window)
        return window

    yield start
    for window in started:
        window.kill()
