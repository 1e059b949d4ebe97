"""Small loopback servers the host talks to in the tests."""

import http.server
import json
import re
import shutil
import ssl
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request
from pathlib import Path

from harness import wait_for


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


class Recorder:
    """Answers every request with 204 (CORS allowed for the app origin) and
    records (time, method, path, body)."""

    def __init__(self):
        self.requests = []
        recorder = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def _cors(self):
                self.send_header("Access-Control-Allow-Origin", self.headers.get("Origin", "*"))
                self.send_header("Access-Control-Allow-Headers", "*")
                self.send_header("Access-Control-Allow-Methods", "GET, POST")

            def do_OPTIONS(self):
                self.send_response(204)
                self._cors()
                self.end_headers()

            def _record(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length).decode(errors="replace") if length else ""
                recorder.requests.append((time.monotonic(), self.command, self.path, body))
                self.send_response(204)
                self._cors()
                self.end_headers()

            do_GET = _record
            do_POST = _record

        self.server = _Server(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class UpdateServer:
    """An HTTPS update server with a self-signed certificate. `routes` maps a
    path to (status, content type, body bytes); requests are recorded. A path
    in `gates` is answered once its threading.Event is set."""

    def __init__(self, workdir: Path):
        self.cert = workdir / "update-server.pem"
        key = workdir / "update-server.key"
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
             "-keyout", str(key), "-out", str(self.cert)],
            check=True, capture_output=True,
        )
        self.routes = {}
        self.gates = {}
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append((self.path, self.headers.get("Accept")))
                gate = server.gates.get(self.path)
                if gate:
                    gate.wait(60)
                status, kind, body = server.routes.get(self.path, (404, "text/plain", b"missing"))
                self.send_response(status)
                if status != 204:
                    self.send_header("Content-Type", kind)
                    self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if status != 204:
                    self.wfile.write(body)

        self.server = _Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, key)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.origin = f"https://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def paths(self):
        return [p for p, _ in self.requests]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Service:
    """The real service on loopback with a fresh data folder; e-mails go to its outbox."""

    def __init__(self, binary, listen="127.0.0.1:0"):
        self.data = Path(tempfile.mkdtemp(prefix="qv-host-service-"))
        self.process = subprocess.Popen(
            [str(binary), "--listen", listen, "--data-dir", str(self.data)],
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

    def browser_signs_in(self, email):
        """What the user's browser does: sign in on the web; answers its session cookie."""
        status, _, _ = self.request("POST", "/api/iam/magic-link",
                                    {"email": email, "timezone": "Europe/Berlin", "weekStartDay": 1})
        assert status == 204
        token = self.sign_in_link(email)
        status, headers, body = self.request("POST", "/api/iam/verify", {"token": token, "confirm": True})
        assert status == 200, body
        return next(c.split(";")[0] for c in headers.get_all("Set-Cookie")
                    if c.startswith("__Host-quorvantis_session="))

    def desktop_code(self, cookie, challenge):
        """The browser page's "Open the app": a one-time code for the challenge."""
        status, _, answer = self.request("POST", "/api/iam/desktop/codes", {"challenge": challenge},
                                         {"Cookie": cookie})
        assert status == 200, answer
        return answer["code"]

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.data, ignore_errors=True)
