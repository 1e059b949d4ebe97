"""The real desktop environment for the host's integration tests.

Everything runs inside one private temporary home: an Xvfb display, a private
D-Bus session with gnome-keyring-daemon as the Secret Service, XDG
directories, and a recording handler registered as the user's default for
http, https and mailto (the URL opener's target). Hosts are started directly
(so their exit status is known) with WebKit's automation enabled, and driven
through WebKitWebDriver connected to them.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.request
from pathlib import Path

IDENTIFIER = os.environ.get("QV_HOST_IDENTIFIER", "app.quorvantis.Quorvantis")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, timeout=20.0, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


class Desktop:
    """A private user session: display, D-Bus, Secret Service, URL handler."""

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="qv-host-it-"))
        self.processes = []
        home = self.root / "home"
        runtime = self.root / "run"
        for d in (home, runtime):
            d.mkdir(mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_RUNTIME_DIR": str(runtime),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_STATE_HOME": str(home / ".local/state"),
            "LANG": "C.UTF-8",
            # Software rendering under Xvfb.
            "WEBKIT_DISABLE_DMABUF_RENDERER": "1",
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
        }
        self.opened_file = self.root / "opened.txt"
        self._start_display()
        self._start_dbus_and_keyring()
        self._register_url_recorder()

    def _spawn(self, args, **kw):
        p = subprocess.Popen(args, env=self.env, stdin=subprocess.DEVNULL, **kw)
        self.processes.append(p)
        return p

    def _start_display(self):
        read, write = os.pipe()
        self._spawn(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1400x1000x24", "-nolisten", "tcp"],
            pass_fds=(write,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write)
        with os.fdopen(read) as r:
            number = r.readline().strip()
        self.env["DISPLAY"] = f":{number}"

    def _start_dbus_and_keyring(self):
        out = subprocess.run(
            ["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
            env=self.env,
            capture_output=True,
            text=True,
            check=True,
        ).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        self.dbus_pid = int(out[1])
        # An empty password creates and unlocks the login keyring.
        keyring = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            env=self.env,
            stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        # The password on standard input creates and unlocks the login keyring.
        keyring.stdin.write(b"qv-test")
        keyring.stdin.close()
        self.processes.append(keyring)
        wait_for(lambda: subprocess.run(
            ["secret-tool", "search", "--all", "probe", "x"], env=self.env, capture_output=True
        ).returncode in (0, 1) and self._secret_service_owned(), what="the Secret Service")

    def _secret_service_owned(self):
        r = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.freedesktop.secrets"],
            env=self.env, capture_output=True, text=True,
        )
        return "boolean true" in r.stdout

    def _register_url_recorder(self):
        apps = Path(self.env["XDG_DATA_HOME"]) / "applications"
        apps.mkdir(parents=True)
        recorder = self.root / "record-url.sh"
        recorder.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.opened_file}"\n')
        recorder.chmod(0o755)
        (apps / "qv-recorder.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Recorder\n"
            f"Exec={recorder} %u\n"
            "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n"
        )
        config = Path(self.env["XDG_CONFIG_HOME"])
        config.mkdir(parents=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\n"
            "x-scheme-handler/http=qv-recorder.desktop\n"
            "x-scheme-handler/https=qv-recorder.desktop\n"
            "x-scheme-handler/mailto=qv-recorder.desktop\n"
        )

    def opened(self):
        if not self.opened_file.exists():
            return []
        return self.opened_file.read_text().splitlines()

    def secret(self):
        """The session token as the Secret Service holds it (None when absent)."""
        r = subprocess.run(
            ["secret-tool", "lookup", "service", IDENTIFIER, "account", "session"],
            env=self.env,
            capture_output=True,
            text=True,
        )
        return r.stdout if r.returncode == 0 and r.stdout else None

    def log_file(self):
        return Path(self.env["XDG_STATE_HOME"]) / IDENTIFIER / "logs" / "Quorvantis.log"

    def log_text(self):
        f = self.log_file()
        return f.read_text() if f.exists() else ""

    def visible_windows(self, title="Quorvantis"):
        r = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
            env=self.env,
            capture_output=True,
            text=True,
        )
        return [w for w in r.stdout.split() if w]

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        try:
            os.kill(self.dbus_pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        shutil.rmtree(self.root, ignore_errors=True)


class WebDriverError(Exception):
    pass


class HostWindow:
    """One host process with a WebDriver session on its window."""

    def __init__(self, desktop, binary, env=None, args=()):
        self.desktop = desktop
        self.inspector_port = free_port()
        self.driver_port = free_port()
        env = {**desktop.env, **(env or {}), "WEBKIT_INSPECTOR_SERVER": f"127.0.0.1:{self.inspector_port}"}
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            [str(binary), "--automation", *args],
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=open(desktop.root / f"host-{self.inspector_port}.log", "w"),
            stderr=subprocess.STDOUT,
        )
        self.driver = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.driver_port}", f"--target=127.0.0.1:{self.inspector_port}"],
            env=desktop.env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        self.session = None
        wait_for(self._connect, timeout=30, interval=0.25, what="a WebDriver session on the host")
        wait_for(lambda: self.script("return document.readyState") == "complete", what="the start page")

    def _connect(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the host ended early with status {self.process.returncode}")
        try:
            value = self._request("POST", "/session", {"capabilities": {}})
        except (OSError, WebDriverError):
            return False
        self.session = value["sessionId"]
        return True

    def _request(self, method, path, body=None, timeout=30):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(
            f"http://127.0.0.1:{self.driver_port}{path}", data=data, method=method,
            headers={"Content-Type": "application/json"},
        )
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read())["value"]
        except urllib.error.HTTPError as e:
            raise WebDriverError(e.read().decode()) from None

    def _session(self, method, path, body=None):
        return self._request(method, f"/session/{self.session}{path}", body)

    def script(self, source, *args):
        return self._session("POST", "/execute/sync", {"script": source, "args": list(args)})

    def invoke(self, command, args=None):
        """Calls a host command through the page library: ("ok", result) or ("error", text)."""
        return tuple(self._session("POST", "/execute/async", {
            "script": "const done = arguments[2];"
                      "window.__QUORVANTIS_HOST__.invoke(arguments[0], arguments[1])"
                      ".then((r) => done(['ok', r]), (e) => done(['error', e]));",
            "args": [command, args if args is not None else {}],
        }))

    def url(self):
        return self._session("GET", "/url")

    def navigate(self, url):
        self._session("POST", "/url", {"url": url})

    def find(self, selector, using="xpath"):
        found = self._session("POST", "/elements", {"using": using, "value": selector})
        return [next(iter(e.values())) for e in found]

    def click(self, selector, using="css selector"):
        element = self._session("POST", "/element", {"using": using, "value": selector})
        key = next(iter(element))
        self._session("POST", f"/element/{element[key]}/click", {})

    def events(self, name=None):
        events = self.script("return window.qvTest ? window.qvTest.events : []")
        return [e for e in events if name is None or e["event"] == name]

    def window_handles(self):
        return self._session("GET", "/window/handles")

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout)
        finally:
            self._stop_driver()

    def _stop_driver(self):
        if self.driver.poll() is None:
            self.driver.terminate()
            try:
                self.driver.wait(5)
            except subprocess.TimeoutExpired:
                self.driver.kill()

    def quit(self):
        """Ends the host through its own quit sequence and answers the exit status."""
        if self.process.poll() is None:
            try:
                self.invoke("quit")
            except (OSError, WebDriverError):
                pass
        return self.wait_exit()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._stop_driver()
