// Fills the benchmark account: a folder with 100 notes, N more notes at the
// top level, and one note of 50,000 characters. Prints the folder's id and the
// long note's id. Usage: node fill.mjs BASE_URL SESSION N
import http from "node:http";

const [base, session, total] = [process.argv[2], process.argv[3], Number(process.argv[4] ?? 20000)];
const url = new URL(base);
const agent = new http.Agent({ keepAlive: true, maxSockets: 16 });

function post(path, body) {
  return new Promise((resolve, reject) => {
    const payload = Buffer.from(JSON.stringify(body));
    const req = http.request(
      {
        agent,
        host: url.hostname,
        port: url.port,
        method: "POST",
        path,
        headers: {
          cookie: `__Host-quorvantis_session=${session}`,
          origin: base,
          "content-type": "application/json",
          "content-length": payload.length,
        },
      },
      (res) => {
        const chunks = [];
        res.on("data", (c) => chunks.push(c));
        res.on("end", () => {
          const text = Buffer.concat(chunks).toString();
          if (res.statusCode !== 200) reject(new Error(`${path}: ${res.statusCode} ${text}`));
          else resolve(JSON.parse(text));
        });
      },
    );
    req.on("error", reject);
    req.end(payload);
  });
}

const words = "cell membrane protein enzyme energy gradient transport osmosis diffusion channel".split(" ");
const body = (n) => Array.from({ length: n }, (_, i) => words[(i * 7) % words.length]).join(" ");

const folder = await post("/api/note-folders", { name: "Bench folder", parentId: null });
const jobs = [];
for (let i = 0; i < 100; i++) jobs.push({ folderId: folder.id, title: `In folder ${i}`, body: body(60) });
for (let i = 0; i < total; i++) jobs.push({ title: `Note ${i}`, body: body(60) });
let next = 0;
await Promise.all(
  Array.from({ length: 16 }, async () => {
    while (next < jobs.length) await post("/api/notes", jobs[next++]);
  }),
);
let long = "";
for (let i = 0; long.length < 50000; i++) long += `## Part ${i}\n\n${body(80)}\n\n`;
const note = await post("/api/notes", { title: "Long note", body: long.slice(0, 50000) });
agent.destroy();
console.log(`${folder.id} ${note.id}`);
