"""Small loopback servers the host talks to in the tests."""

import http.server
import ssl
import subprocess
import threading
import time
from pathlib import Path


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
