// The cloud backend's local stand-in for tests: started on loopback as its own process, and stopped
// (with its throwaway database) when the tests end, whether they passed or not.
/// <reference types="node" />
import { type ChildProcess, spawn } from "node:child_process";
import { once } from "node:events";
import { fileURLToPath } from "node:url";
import type { CloudSettings } from "./cloud_client";

const standInPath = fileURLToPath(new URL("../../../tools/cloud/stand-in", import.meta.url));

export interface StandIn extends CloudSettings {
  /** The mails the stand-in would have sent to `to`, oldest first. */
  outbox(to: string): Promise<Array<{ to: string; subject: string; link: string }>>;
  stop(): Promise<void>;
}

export async function startStandIn(args: string[] = []): Promise<StandIn> {
  const child: ChildProcess = spawn(standInPath, args, { stdio: ["ignore", "pipe", "pipe"] });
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
  const key = /RACKWARD_CLOUD_KEY=(\S+)/.exec(output)?.[1] ?? "";
  return {
    url,
    key,
    async outbox(to) {
      const answer = await fetch(`${url}/outbox?to=${encodeURIComponent(to)}`, { headers: { apikey: key } });
      return (await answer.json()) as Array<{ to: string; subject: string; link: string }>;
    },
    stop,
  };
}
