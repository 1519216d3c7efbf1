// The tables through the real client library, as the application's sync uses them: two users
// upsert, select and update scans and notes and each sees only their own; PostgreSQL's refusals
// come back with the statuses the client reads.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { signToken } from "../../tools/cloud/lib/json_web_token.mjs";
import { clientOf, signedInClient, startCluster, startGateway } from "./harness.mjs";

function scanRow(
  userId,
  id,
  { scannedAt = id, updatedAt = scannedAt, machine = "Studio Mac", deletedAt = null } = {},
) {
  return {
    user_id: userId,
    local_scan_id: id,
    machine_name: machine,
    platform: "macos",
    scanned_at: scannedAt,
    updated_at: updatedAt,
    deleted_at: deletedAt,
    plugin_count: 1,
    scan_json: { plugins: [{ name: "Pro-Q 3", vendor: "FabFilter", formats: ["VST3"] }] },
  };
}

function noteRow(userId, key, note, updatedAt, deletedAt = null) {
  return { user_id: userId, note_key: key, note, updated_at: updatedAt, deleted_at: deletedAt };
}

const instant = (text) => new Date(text).toISOString();

describe("the tables on the gateway", () => {
  let cluster;
  let gateway;
  let first;
  let second;

  before(async () => {
    cluster = await startCluster();
    gateway = await startGateway({ cluster });
    first = await signedInClient(gateway, "first@example.com");
    second = await signedInClient(gateway, "second@example.com");
  });

  after(async () => {
    await gateway?.close();
    await cluster?.stop();
  });

  test("each user upserts, reads newest first and updates only their own scans", async () => {
    for (const user of [first, second]) {
      const rows = ["2026-04-01T09:00:00.000Z", "2026-04-03T09:00:00.000Z", "2026-04-02T09:00:00.000Z"].map(
        (id) => scanRow(user.userId, id, { machine: `${user.userId} mac` }),
      );
      const { data, error } = await user.client
        .from("scans")
        .upsert(rows, { onConflict: "user_id,local_scan_id" })
        .select();
      assert.equal(error, null);
      assert.equal(data.length, 3);
    }
    // An upload of the same scans replaces them: still three rows each.
    const again = await first.client
      .from("scans")
      .upsert([scanRow(first.userId, "2026-04-01T09:00:00.000Z", { machine: "renamed" })], {
        onConflict: "user_id,local_scan_id",
      })
      .select();
    assert.equal(again.error, null);

    const deleted = await first.client
      .from("scans")
      .update({ deleted_at: "2026-04-05T00:00:00.000Z", updated_at: "2026-04-05T00:00:00.000Z" })
      .eq("user_id", first.userId)
      .eq("local_scan_id", "2026-04-02T09:00:00.000Z");
    assert.equal(deleted.error, null);
    // Updating the other user's row matches nothing and changes nothing.
    const foreign = await first.client
      .from("scans")
      .update({ machine_name: "taken" })
      .eq("user_id", second.userId)
      .select();
    assert.deepEqual({ error: foreign.error, data: foreign.data }, { error: null, data: [] });

    const mine = await first.client.from("scans").select("*").order("scanned_at", { ascending: false });
    assert.equal(mine.error, null);
    assert.deepEqual(
      mine.data.map((row) => [
        row.user_id,
        instant(row.local_scan_id),
        row.machine_name,
        row.deleted_at && instant(row.deleted_at),
      ]),
      [
        [first.userId, "2026-04-03T09:00:00.000Z", `${first.userId} mac`, null],
        [first.userId, "2026-04-02T09:00:00.000Z", `${first.userId} mac`, "2026-04-05T00:00:00.000Z"],
        [first.userId, "2026-04-01T09:00:00.000Z", "renamed", null],
      ],
    );
    assert.deepEqual(mine.data[0].scan_json, {
      plugins: [{ name: "Pro-Q 3", vendor: "FabFilter", formats: ["VST3"] }],
    });
    const theirs = await second.client.from("scans").select("*");
    assert.deepEqual(
      theirs.data.map((row) => [row.user_id, row.machine_name]),
      Array(3).fill([second.userId, `${second.userId} mac`]),
    );
  });

  test("each user upserts and reads only their own notes, and a stale upload changes nothing", async () => {
    const key = "vendor:fabfilter";
    for (const user of [first, second]) {
      const written = await user.client
        .from("notes")
        .upsert([noteRow(user.userId, key, `note of ${user.userId}`, "2026-04-02T00:00:00.000Z")], {
          onConflict: "user_id,note_key",
        })
        .select();
      assert.equal(written.error, null);
    }
    const stale = await first.client
      .from("notes")
      .upsert([noteRow(first.userId, key, "older copy", "2026-04-01T00:00:00.000Z")], {
        onConflict: "user_id,note_key",
      })
      .select();
    assert.deepEqual({ error: stale.error, data: stale.data }, { error: null, data: [] });
    const tombstone = await second.client
      .from("notes")
      .upsert([noteRow(second.userId, key, "", "2026-04-03T00:00:00.000Z", "2026-04-03T00:00:00.000Z")], {
        onConflict: "user_id,note_key",
      })
      .select();
    assert.equal(tombstone.error, null);

    const firstNotes = await first.client.from("notes").select("*");
    assert.deepEqual(
      firstNotes.data.map((row) => [row.user_id, row.note_key, row.note, row.deleted_at]),
      [[first.userId, key, `note of ${first.userId}`, null]],
    );
    const secondNotes = await second.client.from("notes").select("*").eq("note_key", key);
    assert.deepEqual(
      secondNotes.data.map((row) => [row.user_id, row.note, instant(row.deleted_at)]),
      [[second.userId, "", "2026-04-03T00:00:00.000Z"]],
    );
  });

  test("the other filters, limits, single rows and deletes answer as the client expects", async () => {
    const { client, userId } = await signedInClient(gateway, "filters@example.com");
    const rows = [
      noteRow(userId, "a", "first", "2026-04-01T00:00:00.000Z"),
      noteRow(userId, "b", "", "2026-04-02T00:00:00.000Z", "2026-04-02T00:00:00.000Z"),
      noteRow(userId, "c", "third", "2026-04-03T00:00:00.000Z"),
    ];
    assert.equal((await client.from("notes").upsert(rows, { onConflict: "user_id,note_key" })).error, null);
    const keys = (answer) => answer.data.map((row) => row.note_key);
    const live = await client.from("notes").select("note_key").is("deleted_at", null).order("note_key");
    assert.deepEqual(keys(live), ["a", "c"]);
    const others = await client
      .from("notes")
      .select("note_key")
      .neq("note_key", "a")
      .order("note_key", { ascending: false });
    assert.deepEqual(keys(others), ["c", "b"]);
    const page = await client
      .from("notes")
      .select("note_key", { count: "exact" })
      .order("note_key")
      .range(1, 1);
    assert.deepEqual({ keys: keys(page), count: page.count }, { keys: ["b"], count: 3 });
    const single = await client.from("notes").select("note").eq("note_key", "c").single();
    assert.deepEqual({ data: single.data, error: single.error }, { data: { note: "third" }, error: null });
    const none = await client.from("notes").select("note").eq("note_key", "missing").single();
    assert.deepEqual({ status: none.status, code: none.error?.code }, { status: 406, code: "PGRST116" });
    const removed = await client.from("notes").delete().eq("note_key", "a").select("note_key");
    assert.deepEqual(keys(removed), ["a"]);
    assert.deepEqual(keys(await client.from("notes").select("note_key").order("note_key")), ["b", "c"]);
  });

  test("writing a row in another user's name is refused as row-level security with 403", async () => {
    const cases = [
      {
        table: "scans",
        row: scanRow(first.userId, "2026-04-09T00:00:00.000Z"),
        onConflict: "user_id,local_scan_id",
      },
      {
        table: "notes",
        row: noteRow(first.userId, "vendor:u-he", "taken", "2026-04-09T00:00:00.000Z"),
        onConflict: "user_id,note_key",
      },
    ];
    for (const { table, row, onConflict } of cases) {
      const { error, status } = await second.client.from(table).upsert([row], { onConflict }).select();
      assert.equal(status, 403);
      assert.equal(error.code, "42501");
      assert.equal(error.message, `new row violates row-level security policy for table "${table}"`);
    }
  });

  test("callers without a valid session reach no table", async () => {
    const forged = signToken(
      { sub: first.userId, role: "authenticated", exp: Math.floor(Date.now() / 1000) + 600 },
      "not the secret",
    );
    const cases = [
      {
        name: "anonymous",
        client: clientOf(gateway),
        status: 401,
        code: "42501",
        message: "permission denied for table scans",
      },
      {
        name: "forged token",
        client: clientOf(gateway),
        token: forged,
        status: 401,
        code: "PGRST301",
        message: "JWT could not be verified",
      },
    ];
    for (const { name, client, token, status, code, message } of cases) {
      const request = client.from("scans").select("*");
      if (token) request.setHeader("Authorization", `Bearer ${token}`);
      const answer = await request;
      assert.deepEqual(
        { name, status: answer.status, code: answer.error?.code, message: answer.error?.message },
        { name, status, code, message },
      );
    }
  });

  test("a query the stand-in cannot read is refused before it reaches the database", async () => {
    const cases = [
      { query: "select=*&machine_name=like.Studio*", message: "failed to parse filter (like.Studio*)" },
      {
        query: "select=*&order=scanned_at;drop table scans.desc",
        message: '"scanned_at;drop table scans" is not a column or table name',
      },
      { query: "select=count(*)", message: '"count(*)" is not a column or table name' },
    ];
    const { data } = await first.client.auth.getSession();
    for (const { query, message } of cases) {
      const answer = await fetch(`${gateway.url}/rest/v1/scans?${query}`, {
        headers: { apikey: gateway.publishableKey, Authorization: `Bearer ${data.session.access_token}` },
      });
      assert.equal(answer.status, 400);
      const { code, message: given } = await answer.json();
      assert.deepEqual({ code, message: given }, { code: "PGRST100", message });
    }
  });
});
