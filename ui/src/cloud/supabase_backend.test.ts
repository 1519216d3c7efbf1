// The backend through its own client library, against the local stand-in: accounts, the session
// and its changes, the two tables' writes and reads, and the backend's refusals passed on as they are.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ScanRow } from "../library/cloud_rows";
import { messageSaysSignedOut } from "../library/sync_status";
import type { AccountChange } from "./cloud_port";
import { connectOnce } from "./connect";
import type { StandIn } from "./stand_in_for_tests";
import { createSupabaseClient, supabaseBackend } from "./supabase_backend";
import { useStandIn } from "./use_stand_in_for_tests";

let standIn: StandIn;
beforeAll(async () => {
  standIn = await useStandIn();
}, 90_000);
afterAll(async () => {
  await standIn?.stop();
});

/**
 * A backend of its own, with its session kept in memory as the page's storage would keep it, and
 * every request it makes recorded as "METHOD /path?query".
 */
function freshClient(kept = new Map<string, string>()) {
  const requests: string[] = [];
  const client = createSupabaseClient(standIn, {
    storage: {
      getItem: async (key) => kept.get(key) ?? null,
      setItem: async (key, value) => {
        kept.set(key, value);
      },
      removeItem: async (key) => {
        kept.delete(key);
      },
    },
    fetch: async (input, init) => {
      const request = new Request(input, init);
      const address = new URL(request.url);
      requests.push(`${request.method} ${address.pathname}${decodeURIComponent(address.search)}`);
      return fetch(request);
    },
  });
  return { client, backend: supabaseBackend(client), requests };
}

const newEmail = (label: string) =>
  `${label}-${Date.now()}-${Math.random().toString(36).slice(2, 8)}@example.com`;

function scanRow(userId: string, id: string, scannedAt: string): ScanRow {
  return {
    user_id: userId,
    local_scan_id: id,
    machine_name: "Studio",
    platform: "Linux",
    scanned_at: scannedAt,
    updated_at: scannedAt,
    deleted_at: null,
    plugin_count: 0,
    scan_json: { plugins: [] },
  };
}

describe("the backend's accounts", () => {
  it("signs up, keeps the session, tells every change of it, and signs out", async () => {
    const kept = new Map<string, string>();
    const { client, backend, requests } = freshClient(kept);
    const changes: AccountChange[] = [];
    const stopWatching = backend.watchSession((change) => changes.push(change));
    const email = newEmail("adapter");
    const made = await backend.signUp(email, "studio-secret");
    expect(made).toEqual({ userId: expect.any(String), email });
    expect(await backend.currentSession()).toEqual(made);
    expect(JSON.parse(kept.get("rackward-cloud-session") ?? "{}").user?.email).toBe(email);
    await backend.signOut();
    expect(await backend.currentSession()).toBeNull();
    expect(kept.has("rackward-cloud-session")).toBe(false);
    expect(await backend.signIn(email, "studio-secret")).toEqual(made);
    await expect(backend.signIn(email, "wrong")).rejects.toMatchObject({
      message: "Invalid login credentials",
    });
    await backend.requestPasswordReset(email, "https://maker.example/reset-password");
    const [mail] = (await standIn.outbox(email)).filter((sent) => sent.link.includes("type=recovery"));
    const token = new URL(mail?.link ?? "http://invalid").searchParams.get("token") ?? "";
    await client.auth.verifyOtp({ type: "recovery", token_hash: token });
    await backend.updatePassword("studio-secret-2");
    await backend.signOut();
    expect(await backend.signIn(email, "studio-secret-2")).toEqual(made);
    stopWatching();
    await backend.signOut();
    const told = changes.map((change) =>
      change.kind === "signed-out" ? [change.kind] : [change.kind, change.session],
    );
    // The first change tells of no session at the start; the mail's link signs in for a new password,
    // whose update refreshes the session.
    expect(told).toEqual([
      ["signed-out"],
      ["signed-in", made],
      ["signed-out"],
      ["signed-in", made],
      ["password-recovery", made],
      ["signed-in", made],
      ["signed-out"],
      ["signed-in", made],
    ]);
    expect(requests).toContain("POST /auth/v1/recover?redirect_to=https://maker.example/reset-password");
  }, 30_000);

  it("passes the backend's own refusal of a short password on", async () => {
    await expect(freshClient().backend.signUp(newEmail("short"), "12345")).rejects.toMatchObject({
      message: "Password should be at least 6 characters.",
    });
  });
});

describe("connecting to the project that the native side names", () => {
  it("trims its address and key, and keeps the session in the storage it is given", async () => {
    const kept = new Map<string, string>();
    const connect = connectOnce(
      async () => ({ url: ` ${standIn.url} `, publishableKey: ` ${standIn.publishableKey} ` }),
      {
        getItem: async (key) => kept.get(key) ?? null,
        setItem: async (key, value) => {
          kept.set(key, value);
        },
        removeItem: async (key) => {
          kept.delete(key);
        },
      },
    );
    const backend = await connect();
    const email = newEmail("connect");
    expect(await backend?.signUp(email, "studio-secret")).toMatchObject({ email });
    expect(JSON.parse(kept.get("rackward-cloud-session") ?? "{}").user?.email).toBe(email);
  });
});

describe("the backend's tables", () => {
  it("writes and replaces rows by their key, reads the user's rows newest first, and keeps tombstones", async () => {
    const { backend, requests } = freshClient();
    const user = await backend.signUp(newEmail("tables"), "studio-secret");
    if (!user) throw new Error("no session");
    const older = scanRow(user.userId, "older", "2025-01-01T00:00:00.000Z");
    const newer = scanRow(user.userId, "newer", "2025-02-01T00:00:00.000Z");
    expect(await backend.upsertScans([older, newer])).toBe(2);
    expect(await backend.upsertScans([{ ...older, machine_name: "Renamed" }])).toBe(1);
    await backend.markScanDeleted(user.userId, "newer", "2025-03-01T00:00:00.000Z");
    const scans = (await backend.downloadScans()) as ScanRow[];
    expect(scans.map((row) => [row.local_scan_id, row.machine_name, row.deleted_at, row.updated_at])).toEqual(
      [
        ["newer", "Studio", "2025-03-01T00:00:00+00:00", "2025-03-01T00:00:00+00:00"],
        ["older", "Renamed", null, "2025-01-01T00:00:00+00:00"],
      ],
    );
    const note = {
      user_id: user.userId,
      note_key: "vendor:a",
      note: "{}",
      updated_at: "2025-01-01T00:00:00.000Z",
      deleted_at: null,
    };
    expect(await backend.upsertNotes([note, { ...note, note_key: "vendor:b" }])).toBe(2);
    expect(await backend.upsertNotes([{ ...note, note: '{"notes":"x"}' }])).toBe(1);
    const notes = (await backend.downloadNotes()) as Array<{ note_key: string; note: string }>;
    expect(notes.map((row) => [row.note_key, row.note]).sort()).toEqual([
      ["vendor:a", '{"notes":"x"}'],
      ["vendor:b", "{}"],
    ]);
    // A write asks back only the keys of what it wrote, never the scans themselves.
    const scanColumns =
      '&columns="user_id","local_scan_id","machine_name","platform","scanned_at","updated_at","deleted_at","plugin_count","scan_json"';
    const noteColumns = '&columns="user_id","note_key","note","updated_at","deleted_at"';
    expect(requests.filter((request) => request.includes("/rest/v1/"))).toEqual([
      `POST /rest/v1/scans?on_conflict=user_id,local_scan_id${scanColumns}&select=local_scan_id`,
      `POST /rest/v1/scans?on_conflict=user_id,local_scan_id${scanColumns}&select=local_scan_id`,
      `PATCH /rest/v1/scans?user_id=eq.${user.userId}&local_scan_id=eq.newer`,
      "GET /rest/v1/scans?select=*&order=scanned_at.desc",
      `POST /rest/v1/notes?on_conflict=user_id,note_key${noteColumns}&select=note_key`,
      `POST /rest/v1/notes?on_conflict=user_id,note_key${noteColumns}&select=note_key`,
      "GET /rest/v1/notes?select=*",
    ]);
  });

  it("refuses another user's rows in words that mean signed out, and every read once signed out", async () => {
    const backend = freshClient().backend;
    const user = await backend.signUp(newEmail("refused"), "studio-secret");
    if (!user) throw new Error("no session");
    await backend.upsertScans([scanRow(user.userId, "mine", "2025-01-01T00:00:00.000Z")]);
    const refusal = await backend
      .upsertScans([scanRow(crypto.randomUUID(), "theirs", "2025-01-01T00:00:00.000Z")])
      .then(
        () => null,
        (error: unknown) => error,
      );
    expect(messageSaysSignedOut(refusal)).toBe(true);
    await backend.signOut();
    await expect(backend.downloadScans()).rejects.toMatchObject({
      message: "permission denied for table scans",
    });
    await expect(backend.downloadNotes()).rejects.toMatchObject({
      message: "permission denied for table notes",
    });
  });
});
