// The checked writes through the real client library, as two computers of one user make them:
// each change names the revision it was made from, and a row changed since comes back as a
// conflict carrying the cloud's copy instead of being written. The notes key's table by the same
// rule, and what is too large refused cleanly while the gateway answers on.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { clientOf, signedInClient, startCluster, startGateway } from "./harness.mjs";

const password = "correct horse";

async function secondComputer(gateway, email) {
  const client = clientOf(gateway);
  const { error } = await client.auth.signInWithPassword({ email, password });
  if (error) throw error;
  return client;
}

/** What a checked write answered, in the terms a test compares. */
function outcomes(answer) {
  assert.equal(answer.error, null, answer.error?.message);
  return answer.data.map((row) => ({
    outcome: row.outcome,
    content: row.note ?? row.scan_json,
    revision: row.revision,
    deleted: row.deleted_at !== null,
  }));
}

describe("checked writes on the gateway", () => {
  let cluster;
  let gateway;
  let laptop;
  let studio;
  let stranger;

  before(async () => {
    cluster = await startCluster();
    gateway = await startGateway({ cluster });
    laptop = (await signedInClient(gateway, "two-computers@example.com", password)).client;
    studio = await secondComputer(gateway, "two-computers@example.com");
    stranger = (await signedInClient(gateway, "stranger@example.com", password)).client;
  });

  after(async () => {
    await gateway?.close();
    await cluster?.stop();
  });

  test("a note change made from an older revision comes back as a conflict with the cloud's copy", async () => {
    const key = "vendor:u-he";
    const note = (text, base) => ({ note_key: key, note: text, base_revision: base });
    const steps = [
      {
        name: "a new note",
        by: "laptop",
        change: note("serial A", null),
        answer: ["saved", "serial A", 1, false],
      },
      {
        name: "an edit from it",
        by: "studio",
        change: note("serial B", 1),
        answer: ["saved", "serial B", 2, false],
      },
      {
        name: "an edit from the same revision",
        by: "laptop",
        change: note("serial C", 1),
        answer: ["conflict", "serial B", 2, false],
      },
      {
        name: "the user keeps it",
        by: "laptop",
        change: note("serial C", 2),
        answer: ["saved", "serial C", 3, false],
      },
      {
        name: "a retry whose answer was lost",
        by: "laptop",
        change: note("serial C", 2),
        answer: ["saved", "serial C", 3, false],
      },
      {
        name: "a deletion",
        by: "studio",
        change: { note_key: key, deleted: true, base_revision: 3 },
        answer: ["saved", "", 4, true],
      },
      {
        name: "an edit of the deleted note",
        by: "laptop",
        change: note("serial D", 3),
        answer: ["conflict", "", 4, true],
      },
      {
        name: "the user revives it",
        by: "laptop",
        change: note("serial D", 4),
        answer: ["saved", "serial D", 5, false],
      },
    ];
    let lastTime = 0;
    for (const step of steps) {
      const client = step.by === "laptop" ? laptop : studio;
      const answer = await client.rpc("save_notes", { changes: [step.change] });
      const [outcome, content, revision, deleted] = step.answer;
      assert.deepEqual(outcomes(answer), [{ outcome, content, revision, deleted }], step.name);
      const time = answer.data[0].updated_at;
      assert.ok(new Date(time) <= new Date(), `${step.name}: ${time}`);
      assert.ok(new Date(time) >= new Date(lastTime), `${step.name}: ${time} after ${lastTime}`);
      lastTime = time;
    }
    const stored = await laptop.from("notes").select("note, revision, deleted_at").eq("note_key", key);
    assert.deepEqual(stored.data, [{ note: "serial D", revision: 5, deleted_at: null }]);
  });

  test("changes answer in their order, and a key made first on another computer conflicts", async () => {
    await studio.rpc("save_notes", {
      changes: [{ note_key: "plugin:serum", note: "studio's", base_revision: null }],
    });
    const answer = await laptop.rpc("save_notes", {
      changes: [
        { note_key: "plugin:diva", note: "laptop's", base_revision: null },
        { note_key: "plugin:serum", note: "laptop's", base_revision: null },
      ],
    });
    assert.deepEqual(
      answer.data.map((row) => [row.note_key, row.outcome, row.note]),
      [
        ["plugin:diva", "saved", "laptop's"],
        ["plugin:serum", "conflict", "studio's"],
      ],
    );
  });

  test("an upload of a changed copy by an earlier version raises the revision, so a change from before it conflicts; an unchanged one does not", async () => {
    const key = "vendor:arturia";
    const saved = await laptop.rpc("save_notes", {
      changes: [{ note_key: key, note: "first", base_revision: null }],
    });
    const { data: session } = await studio.auth.getSession();
    const upload = () =>
      studio
        .from("notes")
        .upsert(
          [
            {
              user_id: session.session.user.id,
              note_key: key,
              note: "older app",
              updated_at: new Date().toISOString(),
            },
          ],
          { onConflict: "user_id,note_key" },
        )
        .select("revision");
    assert.deepEqual((await upload()).data, [{ revision: 2 }]);
    // The next sync of that version sends the same note again: it changes nothing.
    assert.deepEqual((await upload()).data, [{ revision: 2 }]);
    const answer = await laptop.rpc("save_notes", {
      changes: [{ note_key: key, note: "second", base_revision: saved.data[0].revision }],
    });
    assert.deepEqual(outcomes(answer), [
      { outcome: "conflict", content: "older app", revision: 2, deleted: false },
    ]);
  });

  test("a scan's vendor edits conflict like notes, and a deletion keeps the scan's other members", async () => {
    const id = "2026-06-01T10:00:00.000Z";
    const plugins = (vendor) => ({ plugins: [{ name: "Pro-Q 3", vendor }] });
    const scan = (vendor, base) => ({
      local_scan_id: id,
      machine_name: "Studio Mac",
      platform: "macos",
      scanned_at: id,
      plugin_count: 1,
      scan_json: plugins(vendor),
      base_revision: base,
    });
    const steps = [
      { by: laptop, change: scan("FabFilter", null), answer: ["saved", plugins("FabFilter"), 1, false] },
      {
        by: studio,
        change: scan("FabFilter Software", 1),
        answer: ["saved", plugins("FabFilter Software"), 2, false],
      },
      {
        by: laptop,
        change: scan("Fab Filter", 1),
        answer: ["conflict", plugins("FabFilter Software"), 2, false],
      },
      {
        by: laptop,
        change: { local_scan_id: id, deleted: true, base_revision: 2 },
        answer: ["saved", plugins("FabFilter Software"), 3, true],
      },
    ];
    for (const [index, step] of steps.entries()) {
      const answer = await step.by.rpc("save_scans", { changes: [step.change] });
      const [outcome, content, revision, deleted] = step.answer;
      assert.deepEqual(outcomes(answer), [{ outcome, content, revision, deleted }], `step ${index + 1}`);
    }
    const stored = await studio.from("scans").select("machine_name, platform, plugin_count, scanned_at");
    assert.deepEqual(stored.data, [
      {
        machine_name: "Studio Mac",
        platform: "macos",
        plugin_count: 1,
        scanned_at: "2026-06-01T10:00:00+00:00",
      },
    ]);
  });

  test("another user's checked writes reach only their own rows", async () => {
    const key = "vendor:shared-name";
    await laptop.rpc("save_notes", { changes: [{ note_key: key, note: "owner's", base_revision: null }] });
    const answer = await stranger.rpc("save_notes", {
      changes: [{ note_key: key, note: "stranger's", base_revision: 1 }],
    });
    assert.deepEqual(outcomes(answer), [
      { outcome: "saved", content: "stranger's", revision: 1, deleted: false },
    ]);
    const owners = await laptop.from("notes").select("note").eq("note_key", key);
    assert.deepEqual(owners.data, [{ note: "owner's" }]);
  });

  test("a call the functions cannot take is refused with a status and a message", async () => {
    const cases = [
      {
        name: "signed out",
        call: () => clientOf(gateway).rpc("save_notes", { changes: [] }),
        expected: [401, "42501", "permission denied for function save_notes"],
      },
      {
        name: "no such function",
        call: () => laptop.rpc("save_everything", { changes: [] }),
        expected: [
          404,
          "PGRST202",
          "Could not find the function public.save_everything(changes) in the schema cache",
        ],
      },
      {
        name: "an argument the function does not take",
        call: () => laptop.rpc("save_notes", { notes: [] }),
        expected: [
          404,
          "PGRST202",
          "Could not find the function public.save_notes(notes) in the schema cache",
        ],
      },
      {
        name: "changes that are no list",
        call: () => laptop.rpc("save_notes", { changes: { note_key: "a" } }),
        expected: [400, "22023", '"changes" must be a JSON array.'],
      },
      {
        name: "a change without its key",
        call: () => laptop.rpc("save_notes", { changes: [{ note: "a" }] }),
        expected: [400, "22023", 'Each change needs "note_key".'],
      },
      {
        name: "a revision given as text",
        call: () => laptop.rpc("save_scans", { changes: [{ local_scan_id: "a", base_revision: "1" }] }),
        expected: [400, "22023", '"base_revision" must be a JSON number.'],
      },
    ];
    for (const { name, call, expected } of cases) {
      const answer = await call();
      assert.deepEqual([answer.status, answer.error?.code, answer.error?.message], expected, name);
    }
  });

  test("a 20 MB note and a 100 MB scan are refused cleanly, and the gateway answers on", async () => {
    const { data: session } = await laptop.auth.getSession();
    const twentyMegabytes = "x".repeat(20 * 1024 * 1024);
    const cases = [
      {
        name: "a 20 MB note through the checked write",
        call: () => laptop.rpc("save_notes", { changes: [{ note_key: "big", note: twentyMegabytes }] }),
        expected: [413, "PT413", "A note can hold at most 64 KB in the cloud."],
      },
      {
        name: "a 20 MB note through an upsert",
        call: () =>
          laptop
            .from("notes")
            .upsert([{ user_id: session.session.user.id, note_key: "big", note: twentyMegabytes }], {
              onConflict: "user_id,note_key",
            })
            .select(),
        expected: [413, "PT413", "A note can hold at most 64 KB in the cloud."],
      },
      {
        name: "a 20 MB scan",
        call: () =>
          laptop.rpc("save_scans", {
            changes: [{ local_scan_id: "big", scan_json: { pad: twentyMegabytes } }],
          }),
        expected: [413, "PT413", "A scan can hold at most 16 MB in the cloud."],
      },
      {
        name: "a 100 MB scan, past what the gateway reads",
        call: () =>
          laptop.rpc("save_scans", {
            changes: [{ local_scan_id: "huge", scan_json: { pad: "x".repeat(100 * 1024 * 1024) } }],
          }),
        expected: [413, undefined, "Request body is too large"],
      },
    ];
    for (const { name, call, expected } of cases) {
      const answer = await call();
      assert.deepEqual([answer.status, answer.error?.code, answer.error?.message], expected, name);
    }
    const stored = await laptop.from("notes").select("note_key").eq("note_key", "big");
    assert.deepEqual(stored.data ?? [], []);
    const small = await laptop.rpc("save_notes", { changes: [{ note_key: "after", note: "small" }] });
    assert.deepEqual(outcomes(small), [{ outcome: "saved", content: "small", revision: 1, deleted: false }]);
  });

  test("the notes key is wrapped first once, then replaced only from the revision last seen", async () => {
    const owner = await signedInClient(gateway, "key-holder@example.com", password);
    const other = await secondComputer(gateway, "key-holder@example.com");
    const first = await owner.client
      .from("note_keys")
      .insert({ password_wrapped: "wrap-1", recovery_wrapped: "recovery-1" })
      .select("revision");
    assert.deepEqual([first.status, first.data], [201, [{ revision: 1 }]]);
    const again = await other.from("note_keys").insert({ password_wrapped: "wrap-other" }).select();
    assert.deepEqual([again.status, again.error?.code], [409, "23505"]);

    const replace = (client, wrapped, seen) =>
      client
        .from("note_keys")
        .update({ password_wrapped: wrapped })
        .eq("user_id", owner.userId)
        .eq("revision", seen)
        .select("password_wrapped, recovery_wrapped, revision");
    const changed = await replace(other, "wrap-2", 1);
    assert.deepEqual(changed.data, [
      { password_wrapped: "wrap-2", recovery_wrapped: "recovery-1", revision: 2 },
    ]);
    const stale = await replace(owner.client, "wrap-stale", 1);
    assert.deepEqual([stale.error, stale.data], [null, []]);
    const strangers = await stranger.from("note_keys").select("*");
    assert.deepEqual(strangers.data, []);
  });
});
