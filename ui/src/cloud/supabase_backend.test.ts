// The backend through its own client library, against the local stand-in: accounts, the session
// and its changes, the two tables' writes and reads, and the backend's refusals passed on as they are.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { ScanRow } from "../library/cloud_rows";
import type { AccountChange } from "./cloud_port";
import { connectOnce } from "./connect";
import { databaseJsonBytes, largestScanJson, scanTooLargeText } from "./scan_upload";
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
function freshClient(
  kept = new Map<string, string>(),
  answerInstead?: (request: Request) => Response | null,
) {
  const requests: string[] = [];
  const storage = {
    getItem: async (key: string) => kept.get(key) ?? null,
    setItem: async (key: string, value: string) => {
      kept.set(key, value);
    },
    removeItem: async (key: string) => {
      kept.delete(key);
    },
  };
  const client = createSupabaseClient(standIn, {
    storage,
    fetch: async (input, init) => {
      const request = new Request(input, init);
      const address = new URL(request.url);
      requests.push(`${request.method} ${address.pathname}${decodeURIComponent(address.search)}`);
      return answerInstead?.(request) ?? fetch(request);
    },
  });
  return { client, backend: supabaseBackend(client, storage), requests };
}

const newEmail = (label: string) =>
  `${label}-${Date.now()}-${Math.random().toString(36).slice(2, 8)}@example.com`;

const resetPage = "https://maker.example/reset-password";

/** Where the newest recovery mail to `email` leads a browser that follows it. */
async function followRecoveryMail(email: string): Promise<URL> {
  const mails = (await standIn.outbox(email)).filter((sent) => sent.link.includes("type=recovery"));
  const followed = await fetch(mails.at(-1)?.link ?? "http://invalid", { redirect: "manual" });
  return new URL(followed.headers.get("location") ?? "http://invalid");
}

describe("the backend's accounts", () => {
  it("signs up, keeps the session, tells every change of it, and signs out", async () => {
    const kept = new Map<string, string>();
    const { backend, requests } = freshClient(kept);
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
    const followed = await fetch(mail?.link ?? "http://invalid", { redirect: "manual" });
    const code = new URL(followed.headers.get("location") ?? "http://invalid").searchParams.get("code") ?? "";
    expect(await backend.exchangeRecoveryCode(code)).toEqual(made);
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
  const scanChange = (id: string, scannedAt: string, fields: Record<string, unknown> = {}) => ({
    local_scan_id: id,
    machine_name: "Studio",
    platform: "Linux",
    scanned_at: scannedAt,
    plugin_count: 0,
    scan_json: { plugins: [] },
    base_revision: null,
    ...fields,
  });

  it("writes through the checked writes, answers a stale write with the cloud's copy, and reads newest first", async () => {
    const { backend, requests } = freshClient();
    const user = await backend.signUp(newEmail("tables"), "studio-secret");
    if (!user) throw new Error("no session");
    const older = scanChange("older", "2025-01-01T00:00:00.000Z");
    const saved = await backend.saveScans([older, scanChange("newer", "2025-02-01T00:00:00.000Z")]);
    expect(saved.map((row) => [row.local_scan_id, row.outcome, row.revision])).toEqual([
      ["older", "saved", 1],
      ["newer", "saved", 1],
    ]);
    expect(Date.parse(saved[0]?.updated_at ?? "")).toBeGreaterThan(Date.now() - 60_000);
    const [renamed] = await backend.saveScans([{ ...older, machine_name: "Renamed", base_revision: 1 }]);
    expect(renamed).toMatchObject({ outcome: "saved", revision: 2, machine_name: "Renamed" });
    const [stale] = await backend.saveScans([{ ...older, machine_name: "Stale", base_revision: 1 }]);
    expect(stale).toMatchObject({ outcome: "conflict", revision: 2, machine_name: "Renamed" });
    const [deleted] = await backend.saveScans([{ local_scan_id: "newer", deleted: true, base_revision: 1 }]);
    expect(deleted).toMatchObject({ outcome: "saved", revision: 2, deleted_at: deleted?.updated_at });
    const scans = (await backend.downloadScans()) as ScanRow[];
    expect(scans.map((row) => [row.local_scan_id, row.machine_name, row.deleted_at !== null])).toEqual([
      ["newer", "Studio", true],
      ["older", "Renamed", false],
    ]);

    const notes = await backend.saveNotes([
      { note_key: "vendor:a", note: "rkc1:a", base_revision: null },
      { note_key: "vendor:b", note: "rkc1:b", base_revision: null },
    ]);
    expect(notes.map((row) => [row.note_key, row.outcome, row.revision])).toEqual([
      ["vendor:a", "saved", 1],
      ["vendor:b", "saved", 1],
    ]);
    const [changed, gone] = await backend.saveNotes([
      { note_key: "vendor:a", note: "rkc1:a2", base_revision: 1 },
      { note_key: "vendor:b", deleted: true, base_revision: 1 },
    ]);
    expect(changed).toMatchObject({ outcome: "saved", revision: 2 });
    expect(gone).toMatchObject({ outcome: "saved", note: "" });
    expect(gone?.deleted_at).not.toBeNull();
    const [conflict] = await backend.saveNotes([{ note_key: "vendor:a", note: "rkc1:a3", base_revision: 1 }]);
    expect(conflict).toMatchObject({ outcome: "conflict", note: "rkc1:a2", revision: 2 });
    const downloaded = (await backend.downloadNotes()) as Array<{ note_key: string; note: string }>;
    expect(downloaded.map((row) => [row.note_key, row.note]).sort()).toEqual([
      ["vendor:a", "rkc1:a2"],
      ["vendor:b", ""],
    ]);
    expect(requests.filter((request) => request.includes("/rest/v1/"))).toEqual([
      "POST /rest/v1/rpc/save_scans",
      "POST /rest/v1/rpc/save_scans",
      "POST /rest/v1/rpc/save_scans",
      "POST /rest/v1/rpc/save_scans",
      "GET /rest/v1/scans?select=*&order=scanned_at.desc",
      "POST /rest/v1/rpc/save_notes",
      "POST /rest/v1/rpc/save_notes",
      "POST /rest/v1/rpc/save_notes",
      "GET /rest/v1/notes?select=*",
    ]);
  });

  it("takes a scan as large as the window counts it may be, and refuses one byte more in the cloud's words", async () => {
    const { backend } = freshClient();
    await backend.signUp(newEmail("large"), "studio-secret");
    const sized = (bytes: number) => {
      const json = { plugins: [{ name: "" }] };
      json.plugins[0] = { name: "x".repeat(bytes - databaseJsonBytes(json)) };
      expect(databaseJsonBytes(json)).toBe(bytes);
      return json;
    };
    const [taken] = await backend.saveScans([
      scanChange("fits", "2025-01-01T00:00:00.000Z", { scan_json: sized(largestScanJson) }),
    ]);
    expect(taken?.outcome).toBe("saved");
    await expect(
      backend.saveScans([
        scanChange("over", "2025-01-01T00:00:00.000Z", { scan_json: sized(largestScanJson + 1) }),
      ]),
    ).rejects.toMatchObject({ message: scanTooLargeText });
  }, 60_000);

  it("passes on the cloud's own words for a note too large, and refuses everything once signed out", async () => {
    const backend = freshClient().backend;
    const user = await backend.signUp(newEmail("refused"), "studio-secret");
    if (!user) throw new Error("no session");
    await expect(
      backend.saveNotes([{ note_key: "vendor:a", note: "x".repeat(100_000), base_revision: null }]),
    ).rejects.toMatchObject({ message: "A note can hold at most 64 KB in the cloud." });
    await backend.signOut();
    await expect(
      backend.saveNotes([{ note_key: "vendor:a", note: "x", base_revision: null }]),
    ).rejects.toMatchObject({ message: "permission denied for function save_notes" });
    await expect(backend.downloadScans()).rejects.toMatchObject({
      message: "permission denied for table scans",
    });
    await expect(backend.downloadNotes()).rejects.toMatchObject({
      message: "permission denied for table notes",
    });
  });
});

describe("a recovery link", () => {
  it("exchanges its one-time code once, and passes the backend's refusal of a used or unknown code on", async () => {
    const kept = new Map<string, string>();
    const { backend } = freshClient(kept);
    const email = newEmail("recovery-code");
    const made = await backend.signUp(email, "studio-secret");
    await backend.signOut();
    await backend.requestPasswordReset(email, resetPage);
    const code = (await followRecoveryMail(email)).searchParams.get("code") ?? "";
    expect(await backend.exchangeRecoveryCode(code)).toEqual(made);
    expect(await backend.currentSession()).toEqual(made);
    await backend.signOut();

    const flowGone = { status: 404, message: "invalid flow state, no valid flow state found" };
    for (const refused of [code, "00000000-0000-4000-8000-000000000000"]) {
      await backend.requestPasswordReset(email, resetPage);
      await expect(backend.exchangeRecoveryCode(refused)).rejects.toMatchObject(flowGone);
      expect(await backend.currentSession()).toBeNull();
    }
  }, 30_000);

  it("holds the session a link carried, and refuses one whose session has ended", async () => {
    const email = newEmail("recovery-session");
    const made = await freshClient().backend.signUp(email, "studio-secret");
    // A reset asked without a code challenge: the link carries the session itself.
    const asked = await fetch(`${standIn.url}/auth/v1/recover?redirect_to=${encodeURIComponent(resetPage)}`, {
      method: "POST",
      headers: { apikey: standIn.publishableKey, "content-type": "application/json" },
      body: JSON.stringify({ email }),
    });
    expect(asked.status).toBe(200);
    const fragment = new URLSearchParams((await followRecoveryMail(email)).hash.slice(1));
    const session = {
      access_token: fragment.get("access_token") ?? "",
      refresh_token: fragment.get("refresh_token") ?? "",
      token_type: "bearer" as const,
    };
    const kept = new Map<string, string>();
    const { backend } = freshClient(kept);
    expect(await backend.holdRecoverySession(session)).toEqual(made);
    expect(await backend.currentSession()).toEqual(made);
    expect(JSON.parse(kept.get("rackward-cloud-session") ?? "{}").access_token).toBe(session.access_token);
    await backend.updatePassword("studio-secret-2");
    expect(await freshClient().backend.signIn(email, "studio-secret-2")).toEqual(made);

    await backend.signOut();
    await expect(freshClient().backend.holdRecoverySession(session)).rejects.toMatchObject({
      name: "AuthSessionMissingError",
      message: "Auth session missing!",
    });
  }, 30_000);
});

describe("signing this computer out after its stored session was forgotten", () => {
  it("removes the stored session and verifier, ends only this computer's session, and takes an ended one as signed out", async () => {
    const email = newEmail("forget");
    const keptHere = new Map<string, string>();
    const here = freshClient(keptHere);
    const made = await here.backend.signUp(email, "studio-secret");
    const other = freshClient();
    const elsewhere = other.backend;
    expect(await elsewhere.signIn(email, "studio-secret")).toEqual(made);
    await here.backend.requestPasswordReset(email, resetPage);
    const token = JSON.parse(keptHere.get("rackward-cloud-session") ?? "{}").access_token;
    expect([...keptHere.keys()].sort()).toEqual([
      "rackward-cloud-session",
      "rackward-cloud-session-code-verifier",
    ]);

    await here.backend.forgetSession();
    expect([...keptHere.keys()]).toEqual([]);
    here.requests.length = 0;
    await here.backend.signOut();
    expect(here.requests).toEqual(["POST /auth/v1/logout?scope=local"]);
    const user = (bearer: string) =>
      fetch(`${standIn.url}/auth/v1/user`, {
        headers: { apikey: standIn.publishableKey, authorization: `Bearer ${bearer}` },
      }).then(async (answer) => [answer.status, (await answer.json()).msg]);
    expect(await user(token)).toEqual([403, "Session from session_id claim in JWT does not exist"]);
    expect(await elsewhere.downloadNotes()).toEqual([]);
    expect(await elsewhere.currentSession()).toEqual(made);

    // Signing out without a forgotten session still ends only that computer's session.
    const elsewhereRequests = other.requests;
    elsewhereRequests.length = 0;
    await elsewhere.signOut();
    expect(elsewhereRequests).toEqual(["POST /auth/v1/logout?scope=local"]);

    // A session the server has ended meanwhile (every session of the user, ended from outside) is
    // signed out already.
    const againKept = new Map<string, string>();
    const again = freshClient(againKept);
    await again.backend.signIn(email, "studio-secret");
    const againToken = JSON.parse(againKept.get("rackward-cloud-session") ?? "{}").access_token;
    const everywhere = await fetch(`${standIn.url}/auth/v1/logout?scope=global`, {
      method: "POST",
      headers: { apikey: standIn.publishableKey, authorization: `Bearer ${againToken}` },
    });
    expect(everywhere.status).toBe(204);
    await again.backend.forgetSession();
    await expect(again.backend.signOut()).resolves.toBeUndefined();
  }, 30_000);

  it("passes a failure of the server on", async () => {
    const busy = () =>
      new Response(
        JSON.stringify({ code: 500, error_code: "unexpected_failure", msg: "The server is busy" }),
        {
          status: 500,
          headers: { "content-type": "application/json" },
        },
      );
    const { backend } = freshClient(new Map(), (request) =>
      new URL(request.url).pathname === "/auth/v1/logout" ? busy() : null,
    );
    await backend.signUp(newEmail("busy"), "studio-secret");
    await backend.forgetSession();
    await expect(backend.signOut()).rejects.toMatchObject({ name: "AuthRetryableFetchError", status: 500 });
  });
});

describe("a backend given no storage of its own", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  /** A backend over the page's local storage, holding `entries`, with its logouts recorded. */
  function overPageStorage(entries: Record<string, string> | null) {
    const page = new Map(Object.entries(entries ?? {}));
    if (entries)
      vi.stubGlobal("localStorage", {
        getItem: (key: string) => page.get(key) ?? null,
        setItem: (key: string, value: string) => page.set(key, value),
        removeItem: (key: string) => page.delete(key),
      });
    const logouts: string[] = [];
    const client = createSupabaseClient(standIn, {
      fetch: async (input, init) => {
        const request = new Request(input, init);
        if (request.url.includes("/logout")) logouts.push(new URL(request.url).search);
        return fetch(request);
      },
    });
    return { page, logouts, backend: supabaseBackend(client) };
  }

  it("forgets the session kept in the page's local storage, and ends it at the server", async () => {
    const kept = new Map<string, string>();
    await freshClient(kept).backend.signUp(newEmail("page"), "studio-secret");
    const stored = kept.get("rackward-cloud-session") ?? "";
    const { page, logouts, backend } = overPageStorage({
      "rackward-cloud-session": stored,
      "rackward-cloud-session-code-verifier": "verifier",
      "other-setting": "kept",
    });
    await backend.forgetSession();
    expect([...page.keys()]).toEqual(["other-setting"]);
    await backend.signOut();
    expect(logouts).toEqual(["?scope=local"]);
    const answer = await fetch(`${standIn.url}/auth/v1/user`, {
      headers: { apikey: standIn.publishableKey, authorization: `Bearer ${JSON.parse(stored).access_token}` },
    });
    expect(answer.status).toBe(403);
  });

  it.each([
    ["no local storage at all", null],
    ["no session", {}],
    ["a session that is not JSON", { "rackward-cloud-session": "{" }],
    ["a session without a token", { "rackward-cloud-session": "{}" }],
    ["a session with an empty token", { "rackward-cloud-session": '{"access_token":""}' }],
    ["a session whose token is no text", { "rackward-cloud-session": '{"access_token":7}' }],
  ])("signs out without asking the server when the page holds %s", async (_, entries) => {
    const { page, logouts, backend } = overPageStorage(entries);
    await backend.forgetSession();
    await backend.signOut();
    expect(page.size).toBe(0);
    expect(logouts).toEqual([]);
  });
});

describe("the notes key's row", () => {
  it("is stored once, read back, and replaced only at the revision it was read at", async () => {
    const { backend, requests } = freshClient();
    const user = await backend.signUp(newEmail("note-key"), "studio-secret");
    if (!user) throw new Error("no session");
    expect(await backend.readNoteKey()).toBeNull();
    expect(
      await backend.insertNoteKey({ password_wrapped: "by-password", recovery_wrapped: "by-code" }),
    ).toBe("inserted");
    const stored = {
      user_id: user.userId,
      password_wrapped: "by-password",
      recovery_wrapped: "by-code",
      revision: 1,
      updated_at: expect.any(String),
      created_at: expect.any(String),
    };
    expect(await backend.readNoteKey()).toEqual(stored);
    expect(await backend.insertNoteKey({ password_wrapped: "second", recovery_wrapped: null })).toBe(
      "exists",
    );
    expect(await backend.readNoteKey()).toEqual(stored);

    expect(await backend.updateNoteKey(user.userId, 1, { password_wrapped: "new-password" })).toBe(true);
    const replaced = { ...stored, password_wrapped: "new-password", revision: 2 };
    expect(await backend.readNoteKey()).toEqual(replaced);
    expect(await backend.updateNoteKey(user.userId, 1, { recovery_wrapped: null })).toBe(false);
    expect(await backend.readNoteKey()).toEqual(replaced);
    expect(await backend.updateNoteKey(user.userId, 2, { recovery_wrapped: null })).toBe(true);
    expect(await backend.readNoteKey()).toEqual({ ...replaced, recovery_wrapped: null, revision: 3 });

    expect(requests.filter((request) => request.includes("/rest/v1/"))).toEqual([
      "GET /rest/v1/note_keys?select=*",
      "POST /rest/v1/note_keys",
      "GET /rest/v1/note_keys?select=*",
      "POST /rest/v1/note_keys",
      "GET /rest/v1/note_keys?select=*",
      `PATCH /rest/v1/note_keys?user_id=eq.${user.userId}&revision=eq.1&select=*`,
      "GET /rest/v1/note_keys?select=*",
      `PATCH /rest/v1/note_keys?user_id=eq.${user.userId}&revision=eq.1&select=*`,
      "GET /rest/v1/note_keys?select=*",
      `PATCH /rest/v1/note_keys?user_id=eq.${user.userId}&revision=eq.2&select=*`,
      "GET /rest/v1/note_keys?select=*",
    ]);
  });

  it("is out of another user's reach, and refused when too large or signed out", async () => {
    const owner = freshClient().backend;
    const ownerUser = await owner.signUp(newEmail("key-owner"), "studio-secret");
    if (!ownerUser) throw new Error("no session");
    await owner.insertNoteKey({ password_wrapped: "owner-wrap", recovery_wrapped: null });
    const other = freshClient().backend;
    await other.signUp(newEmail("key-other"), "studio-secret");
    expect(await other.readNoteKey()).toBeNull();
    expect(await other.updateNoteKey(ownerUser.userId, 1, { password_wrapped: "taken" })).toBe(false);
    expect(await other.insertNoteKey({ password_wrapped: "other-wrap", recovery_wrapped: null })).toBe(
      "inserted",
    );
    expect(await other.readNoteKey()).toMatchObject({ password_wrapped: "other-wrap", revision: 1 });
    expect(await owner.readNoteKey()).toMatchObject({ password_wrapped: "owner-wrap", revision: 1 });

    const tooLarge = { message: "A wrapped notes key can be at most 4 KB." };
    await expect(
      owner.updateNoteKey(ownerUser.userId, 1, { recovery_wrapped: "x".repeat(4097) }),
    ).rejects.toMatchObject(tooLarge);
    const fresh = freshClient().backend;
    await fresh.signUp(newEmail("key-large"), "studio-secret");
    await expect(
      fresh.insertNoteKey({ password_wrapped: "x".repeat(4097), recovery_wrapped: null }),
    ).rejects.toMatchObject(tooLarge);
    expect(await fresh.readNoteKey()).toBeNull();

    await owner.signOut();
    const deniedTable = { message: "permission denied for table note_keys" };
    await expect(owner.readNoteKey()).rejects.toMatchObject(deniedTable);
    await expect(
      owner.insertNoteKey({ password_wrapped: "wrap", recovery_wrapped: null }),
    ).rejects.toMatchObject(deniedTable);
    await expect(
      owner.updateNoteKey(ownerUser.userId, 1, { password_wrapped: "wrap" }),
    ).rejects.toMatchObject(deniedTable);
  });
});
