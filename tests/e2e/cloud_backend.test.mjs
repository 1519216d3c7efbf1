// The window and the cloud backend's stand-in: the page learns the backend's address and key
// from the native side and reaches it across origins, as the account dialog and sync will.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { startCluster, startGateway } from "../cloud/harness.mjs";
import {
  buildPaths,
  openApp,
  recordingDesktop,
  startDisplay,
  startDriver,
  temporaryFolder,
} from "./harness.mjs";

const { binary } = buildPaths();

describe("the window with the cloud backend's stand-in", () => {
  let cluster;
  let gateway;
  let display;
  let desktop;
  let driver;
  let dataDir;
  let app;

  before(async () => {
    cluster = await startCluster();
    gateway = await startGateway({ cluster });
    display = await startDisplay();
    desktop = recordingDesktop();
    driver = await startDriver({
      display: display.display,
      environment: {
        ...desktop.environment,
        RACKWARD_CLOUD_URL: `${gateway.url}/`,
        RACKWARD_CLOUD_KEY: gateway.publishableKey,
      },
    });
    dataDir = temporaryFolder("rackward-e2e-data-");
    app = await openApp(driver, { binary, dataDir });
  });

  after(async () => {
    await app?.end().catch(() => {});
    await driver?.stop();
    await display?.stop();
    desktop?.remove();
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
    await gateway?.close();
    await cluster?.stop();
  });

  test("the page learns the backend's address and publishable key from the native side", async () => {
    assert.deepEqual(await app.settle("window.rackwardHost.cloudBackend()"), {
      value: { url: gateway.url, publishableKey: gateway.publishableKey },
    });
  });

  test("the page signs up on the backend and reads its own rows", async () => {
    const answer = await app.settle(`(async () => {
      const { url, publishableKey } = await window.rackwardHost.cloudBackend();
      const signUp = await fetch(url + "/auth/v1/signup", {
        method: "POST",
        headers: { apikey: publishableKey, "Content-Type": "application/json" },
        body: JSON.stringify({ email: "page@example.com", password: "page secret" }),
      }).then((response) => response.json());
      const headers = { apikey: publishableKey, Authorization: "Bearer " + signUp.access_token };
      const written = await fetch(url + "/rest/v1/notes?on_conflict=user_id,note_key", {
        method: "POST",
        headers: { ...headers, "Content-Type": "application/json", Prefer: "resolution=merge-duplicates,return=representation" },
        body: JSON.stringify([{ note_key: "vendor:u-he", note: "from the page", updated_at: "2026-06-01T00:00:00.000Z" }]),
      });
      const rows = await fetch(url + "/rest/v1/notes?select=note_key,note", { headers }).then((response) => response.json());
      return { email: signUp.user.email, status: written.status, rows };
    })()`);
    assert.deepEqual(answer, {
      value: {
        email: "page@example.com",
        status: 201,
        rows: [{ note_key: "vendor:u-he", note: "from the page" }],
      },
    });
  });
});
