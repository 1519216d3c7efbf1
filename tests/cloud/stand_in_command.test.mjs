// tools/cloud/stand-in as a developer runs it: it prints the address and the publishable key once
// it answers, confirms addresses by mail only when asked, and leaves nothing behind on SIGTERM.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { chmodSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { clientOf, mailsTo } from "./harness.mjs";

const standIn = fileURLToPath(new URL("../../tools/cloud/stand-in", import.meta.url));

// Runs the stand-in with its own temporary folder, hands `work` the gateway it printed, then
// stops it with SIGTERM and answers its exit status and what it left in that folder.
async function withStandIn(args, work) {
  const temporary = mkdtempSync(join(tmpdir(), "rackward-stand-in-test-"));
  // The cluster's server runs as the postgres user, which must reach its folder inside.
  chmodSync(temporary, 0o755);
  const child = spawn(standIn, args, {
    env: { ...process.env, TMPDIR: temporary },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const exited = once(child, "exit");
  try {
    const printed = {};
    for await (const line of createInterface({ input: child.stdout })) {
      const [name, value] = line.split("=");
      printed[name] = value;
      if (printed.RACKWARD_CLOUD_URL && printed.RACKWARD_CLOUD_KEY) break;
    }
    await work({ url: printed.RACKWARD_CLOUD_URL, publishableKey: printed.RACKWARD_CLOUD_KEY });
  } finally {
    child.kill("SIGTERM");
  }
  const [status] = await exited;
  const left = readdirSync(temporary);
  rmSync(temporary, { recursive: true, force: true });
  return { status, left };
}

describe("the stand-in command", () => {
  test("prints its address and key, signs new accounts in at once and removes its cluster on SIGTERM", async () => {
    const ending = await withStandIn([], async (gateway) => {
      assert.match(gateway.url, /^http:\/\/127\.0\.0\.1:\d+$/);
      assert.match(gateway.publishableKey, /^sb_publishable_[A-Za-z0-9]{31}$/);
      const { data, error } = await clientOf(gateway).auth.signUp({
        email: "quick@example.com",
        password: "first secret",
      });
      assert.equal(error, null);
      assert.equal(data.session.user.email, "quick@example.com");
    });
    assert.deepEqual(ending, { status: 0, left: [] });
  });

  test("with --confirm-email a new account waits for the link in the outbox", async () => {
    const ending = await withStandIn(["--confirm-email"], async (gateway) => {
      const { data, error } = await clientOf(gateway).auth.signUp({
        email: "slow@example.com",
        password: "first secret",
      });
      assert.deepEqual({ error, session: data.session }, { error: null, session: null });
      const mails = await mailsTo(gateway, "slow@example.com");
      assert.deepEqual(
        mails.map((mail) => [mail.kind, mail.subject]),
        [["signup", "Confirm Your Signup"]],
      );
    });
    assert.deepEqual(ending, { status: 0, left: [] });
  });
});
