// The cloud backend's local stand-in for tests: started on loopback as its own process, and stopped
// (with its throwaway database) when the tests end, whether they passed or not.
/// <reference types="node" />
import { type ChildProcess, spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { CloudSettings } from "../library/backend_records";

/** The stand-in's program in the repository, found from here upwards (tests may run from a copy). */
function standInPath(): string {
  for (let folder = dirname(fileURLToPath(import.meta.url)); ; folder = dirname(folder)) {
    const path = join(folder, "tools", "cloud", "stand-in");
    if (existsSync(path)) return path;
    if (dirname(folder) === folder)
      throw new Error("the cloud stand-in is not in any folder above the tests");
  }
}

export interface StandIn extends CloudSettings {
  /** The mails the stand-in would have sent to `to`, oldest first. */
  outbox(to: string): Promise<Array<{ to: string; subject: string; link: string }>>;
  stop(): Promise<void>;
}

/** The mails that the stand-in at `settings` would have sent to `to`, oldest first. */
export function outboxOf(settings: CloudSettings) {
  return async (to: string) => {
    const answer = await fetch(`${settings.url}/outbox?to=${encodeURIComponent(to)}`, {
      headers: { apikey: settings.publishableKey },
    });
    return (await answer.json()) as Array<{ to: string; subject: string; link: string }>;
  };
}

export async function startStandIn(args: string[] = []): Promise<StandIn> {
  const child: ChildProcess = spawn(standInPath(), args, { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  let errors = "";
  child.stdout?.on("data", (chunk) => {
    output += chunk;
  });
  child.stderr?.on("data", (chunk) => {
    errors += chunk;
  });
  const stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const exited = once(child, "exit");
    child.kill("SIGTERM");
    await exited;
  };
  const deadline = Date.now() + 60_000;
  while (!/RACKWARD_CLOUD_KEY=\S+/.test(output)) {
    if (child.exitCode !== null || Date.now() > deadline) {
      await stop();
      throw new Error(`the cloud stand-in did not start: ${errors}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const url = /RACKWARD_CLOUD_URL=(\S+)/.exec(output)?.[1] ?? "";
  const publishableKey = /RACKWARD_CLOUD_KEY=(\S+)/.exec(output)?.[1] ?? "";
  return { url, publishableKey, outbox: outboxOf({ url, publishableKey }), stop };
}
