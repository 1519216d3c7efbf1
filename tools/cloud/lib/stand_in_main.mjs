// The stand-in's command line: starts the cluster and the gateway, prints the address and the
// publishable key once both answer, and stops both on SIGTERM or Ctrl-C.
import { parseArgs } from "node:util";
import { applicationOrigin } from "./gateway.mjs";
import { startStandIn } from "./stand_in.mjs";

const usage = `Usage: tools/cloud/stand-in [options]

Runs a local stand-in for the cloud backend on loopback until SIGTERM or Ctrl-C, and prints
RACKWARD_CLOUD_URL=<address> and RACKWARD_CLOUD_KEY=<publishable key> once it answers.

  --confirm-email        new accounts must confirm their address through the mail link
  --site-url URL         where mail links lead when no allowed redirect is asked for
  --redirect-url URL     a further allowed target of mail links (repeatable)
  --allow-origin ORIGIN  a further page origin allowed to call (repeatable; ${applicationOrigin} always is)
  --help                 this text

Mail is not delivered: GET <address>/outbox with the apikey header lists it.
`;

function fail(message) {
  process.stderr.write(`stand-in: ${message}\n`);
  process.exit(2);
}

let options;
try {
  options = parseArgs({
    options: {
      "confirm-email": { type: "boolean", default: false },
      "site-url": { type: "string" },
      "redirect-url": { type: "string", multiple: true, default: [] },
      "allow-origin": { type: "string", multiple: true, default: [] },
      help: { type: "boolean", default: false },
    },
  }).values;
} catch (error) {
  fail(`${error.message}\n\n${usage}`);
}
if (options.help) {
  process.stdout.write(usage);
  process.exit(0);
}
for (const address of [options["site-url"], ...options["redirect-url"]].filter(Boolean)) {
  try {
    new URL(address);
  } catch {
    fail(`not an address: ${address}`);
  }
}

const log = (line) => process.stderr.write(`stand-in: ${line}\n`);
let standIn = null;
let stopping = false;

async function stop(status) {
  if (stopping) return;
  stopping = true;
  if (standIn) await standIn.stop().catch((error) => log(`stopping failed: ${error.message}`));
  process.exit(status);
}
process.on("SIGINT", () => stop(0));
process.on("SIGTERM", () => stop(0));

try {
  standIn = await startStandIn({
    confirmEmail: options["confirm-email"],
    siteUrl: options["site-url"] ?? null,
    redirectUrls: options["redirect-url"],
    allowedOrigins: [applicationOrigin, ...options["allow-origin"]],
    log,
  });
  const answer = await fetch(`${standIn.url}/auth/v1/health`, {
    headers: { apikey: standIn.publishableKey },
  });
  if (!answer.ok) throw new Error(`the gateway answered ${answer.status}`);
} catch (error) {
  log(`could not start: ${error.message}`);
  await stop(1);
}
if (stopping) await new Promise(() => {});
process.stdout.write(`RACKWARD_CLOUD_URL=${standIn.url}\nRACKWARD_CLOUD_KEY=${standIn.publishableKey}\n`);
log(
  `answering at ${standIn.url}${options["confirm-email"] ? " (new accounts confirm by mail)" : ""}; Ctrl-C stops it`,
);
