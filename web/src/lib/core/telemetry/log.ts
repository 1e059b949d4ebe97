/**
 * Log lines that go to the service with the telemetry. The sender installs its queue here at
 * start; before that, lines go to the console only.
 */
export type LogLevel = "info" | "warn" | "error";
type Sink = (level: LogLevel, message: string) => void;

let sink: Sink | undefined;

export function setLogSink(s: Sink): void {
  sink = s;
}

function write(level: LogLevel, message: string): void {
  if (level !== "info") console[level](message);
  sink?.(level, message);
}

export const log = {
  info: (message: string) => write("info", message),
  warn: (message: string) => write("warn", message),
  error: (message: string) => write("error", message),
};
