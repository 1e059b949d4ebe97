import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:net";
import { startService, Client, uniqueEmail, tokenOf } from "./support.mjs";

// A small SMTP server that accepts every message and keeps it.
function smtpSink() {
  const messages = [];
  const server = createServer((socket) => {
    socket.setEncoding("utf8");
    let buffer = "";
    let inData = false;
    let message = { from: null, to: [], data: "" };
    socket.write("220 sink.test ESMTP\r\n");
    socket.on("data", (chunk) => {
      buffer += chunk;
      let i;
      while ((i = buffer.indexOf("\r\n")) >= 0) {
        const line = buffer.slice(0, i);
        buffer = buffer.slice(i + 2);
        if (inData) {
          if (line === ".") {
            inData = false;
            messages.push(message);
            message = { from: null, to: [], data: "" };
            socket.write("250 2.0.0 queued\r\n");
          } else {
            message.data += (line.startsWith("..") ? line.slice(1) : line) + "\r\n";
          }
          continue;
        }
        const verb = line.slice(0, 4).toUpperCase();
        if (verb === "EHLO" || verb === "HELO") socket.write("250-sink.test\r\n250 8BITMIME\r\n");
        else if (verb === "MAIL") { message.from = line; socket.write("250 2.1.0 ok\r\n"); }
        else if (verb === "RCPT") { message.to.push(line); socket.write("250 2.1.5 ok\r\n"); }
        else if (verb === "DATA") { inData = true; socket.write("354 go ahead\r\n"); }
        else if (verb === "QUIT") { socket.write("221 bye\r\n"); socket.end(); }
        else socket.write("250 ok\r\n");
      }
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({ server, messages, port: server.address().port })));
}

test("with an SMTP relay, sign-in links are delivered over SMTP", async () => {
  const sink = await smtpSink();
  const service = await startService(["--smtp-url", `smtp://127.0.0.1:${sink.port}`, "--mail-from", "Quorvantis <signin@example.com>"]);
  try {
    const browser = new Client(service);
    const email = uniqueEmail();
    assert.equal((await browser.post("/api/iam/magic-link", { email, timezone: "UTC", weekStartDay: 1 })).status, 204);
    for (let i = 0; i < 100 && sink.messages.length === 0; i++) await new Promise((r) => setTimeout(r, 50));
    assert.equal(sink.messages.length, 1);
    const [message] = sink.messages;
    assert.match(message.from, /<signin@example\.com>/);
    assert.deepEqual(message.to.map((t) => /<(.*)>/.exec(t)[1]), [email]);
    assert.match(message.data, new RegExp(`^To: ${email.replace(/[.+]/g, "\\$&")}\\r$`, "m"));
    assert.match(message.data, /^Message-ID: <.+@example\.com>\r$/m);
    const link = /(http:\/\/\S+\/iam\/verify\?token=[A-Za-z0-9_-]+)/.exec(message.data)[1];
    const verified = await browser.post("/api/iam/verify", { token: tokenOf(link) });
    assert.equal(verified.status, 200);
    assert.equal(verified.json.account.email, email);
  } finally {
    await service.stop();
    sink.server.close();
  }
});
