// A scripted chat-completions server on loopback: it answers POST
// /chat/completions with `stream: true` the way an OpenAI-compatible model
// server does (server-sent events of JSON chunks, then [DONE]), replaying
// what the test scripted. No model runs here: a reply is a script, never an
// answer to the question.
import { createServer } from "node:http";

const chunk = (delta, finish = null) =>
  `data: ${JSON.stringify({ id: "c", object: "chat.completion.chunk", choices: [{ index: 0, delta, finish_reason: finish }] })}\n\n`;

// Script steps: a string (text), { tool: name, args: object, split: n } (a
// tool call sent in n argument fragments), { wait: ms }, { hold: promise }
// (waits for the test), { drop: true } (the connection is cut).
export function textReply(...steps) {
  return { steps };
}

export async function startModelServer(script) {
  const requests = [];
  const server = createServer(async (req, res) => {
    let body = "";
    for await (const piece of req) body += piece;
    const parsed = JSON.parse(body);
    requests.push({ headers: req.headers, body: parsed, url: req.url });
    const reply = await script(parsed, requests.length - 1);
    if (req.url !== "/v1/chat/completions" || reply.status) {
      res.writeHead(reply.status ?? 404, { "content-type": "application/json" });
      res.end(JSON.stringify({ error: { message: "scripted failure" } }));
      return;
    }
    res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache" });
    res.write(": scripted\n\n");
    res.write(chunk({ role: "assistant" }));
    let toolIndex = 0;
    let usedTools = false;
    for (const step of reply.steps) {
      if (typeof step === "string") {
        // Split the chunk's bytes mid-way so the service sees a torn line.
        const text = chunk({ content: step });
        const half = Math.floor(Buffer.byteLength(text) / 2);
        const bytes = Buffer.from(text);
        res.write(bytes.subarray(0, half));
        await new Promise((r) => setTimeout(r, 1));
        res.write(bytes.subarray(half));
      } else if (step.tool) {
        usedTools = true;
        const args = JSON.stringify(step.args ?? {});
        const n = Math.max(1, step.split ?? 1);
        const size = Math.ceil(args.length / n);
        const index = toolIndex++;
        res.write(chunk({ tool_calls: [{ index, id: `call_${index}_${requests.length}`, type: "function", function: { name: step.tool, arguments: "" } }] }));
        for (let i = 0; i < args.length; i += size) {
          res.write(chunk({ tool_calls: [{ index, function: { arguments: args.slice(i, i + size) } }] }));
        }
      } else if (step.wait) {
        await new Promise((r) => setTimeout(r, step.wait));
      } else if (step.hold) {
        await step.hold;
      } else if (step.drop) {
        await new Promise((r) => res.write("", r));
        res.socket.end();
        return;
      }
      if (res.destroyed) return;
    }
    res.write(chunk({}, usedTools ? "tool_calls" : "stop"));
    res.end("data: [DONE]\n\n");
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/v1`,
    requests,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  };
}
