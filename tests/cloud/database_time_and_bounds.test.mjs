// The schema's rules on time and size in a real PostgreSQL: no row can name a time ahead of the
// server's clock, so none can be frozen against later uploads; rows stored in the future before
// that rule come back to the present; a note or a scan larger than the cloud takes is refused with
// the message the application shows.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { asCaller, createUser, migrationFiles, pg, startCluster } from "./harness.mjs";

const tables = [
  { name: "scans", key: "local_scan_id", content: "machine_name" },
  { name: "notes", key: "note_key", content: "note" },
];

// Names come from the table above only; every value is a parameter.
function upsert(client, table, row) {
  const columns = Object.keys(row);
  const updates = columns
    .filter((column) => column !== table.key)
    .map((column) => `${column} = excluded.${column}`);
  return client.query(
    `insert into public.${table.name} (${columns.join(", ")}) values (${columns.map((_, index) => `$${index + 1}`).join(", ")})
     on conflict (user_id, ${table.key}) do update set ${updates.join(", ")} returning *`,
    Object.values(row),
  );
}

async function storedRow(client, table, key) {
  const result = await client.query(
    `select ${table.content} as content, updated_at, deleted_at, clock_timestamp() as server_now
       from public.${table.name} where ${table.key} = $1`,
    [key],
  );
  return result.rows[0];
}

async function asSuperuser(connection, work) {
  const client = new pg.Client(connection);
  await client.connect();
  try {
    return await work(client);
  } finally {
    await client.end();
  }
}

describe("time on the cloud tables", () => {
  let cluster;
  let owner;

  before(async () => {
    cluster = await startCluster();
    owner = await createUser(cluster.superuser, "clock@example.com");
  });

  after(async () => {
    await cluster?.stop();
  });

  const futures = [
    { name: "infinity", time: () => "infinity" },
    { name: "the year 2999", time: () => "2999-01-01T00:00:00.000Z" },
    { name: "a clock ten minutes ahead", time: () => new Date(Date.now() + 600_000).toISOString() },
  ];
  for (const table of tables) {
    for (const future of futures) {
      test(`${table.name}: an upload dated ${future.name} is stored at the server's time and later uploads replace it`, async () => {
        const key = `future ${future.name}`;
        const asOwner = (work) =>
          asCaller(cluster.authenticator, { role: "authenticated", userId: owner }, work, { keep: true });
        await asOwner((client) =>
          upsert(client, table, {
            [table.key]: key,
            [table.content]: "from the fast clock",
            updated_at: future.time(),
            deleted_at: future.time(),
          }),
        );
        const frozen = await asOwner((client) => storedRow(client, table, key));
        assert.ok(frozen.updated_at <= frozen.server_now, `updated_at ${frozen.updated_at}`);
        assert.ok(frozen.deleted_at <= frozen.server_now, `deleted_at ${frozen.deleted_at}`);

        const written = await asOwner((client) =>
          upsert(client, table, {
            [table.key]: key,
            [table.content]: "a later edit",
            updated_at: new Date().toISOString(),
            deleted_at: null,
          }),
        );
        assert.equal(written.rowCount, 1);
        const later = await asOwner((client) => storedRow(client, table, key));
        assert.deepEqual([later.content, later.deleted_at], ["a later edit", null]);
      });
    }
  }

  test("rows stored in the future before the rule existed come back to the present", async () => {
    const [first, ...later] = migrationFiles();
    const old = await startCluster({ migrations: [first] });
    try {
      const user = await createUser(old.superuser, "earlier@example.com");
      await asSuperuser(old.superuser, async (client) => {
        await client.query(
          `insert into public.notes (user_id, note_key, note, updated_at, deleted_at)
           values ($1, 'frozen', 'stuck', 'infinity', null), ($1, 'ahead', 'stuck', '2999-01-01', '2999-01-01')`,
          [user],
        );
        await client.query(
          `insert into public.scans (user_id, local_scan_id, machine_name, updated_at)
           values ($1, 'frozen', 'stuck', 'infinity')`,
          [user],
        );
        for (const file of later) await client.query(readFileSync(file, "utf8"));
      });
      const asUser = (work) =>
        asCaller(old.authenticator, { role: "authenticated", userId: user }, work, { keep: true });
      for (const [table, key] of [
        [tables[1], "frozen"],
        [tables[1], "ahead"],
        [tables[0], "frozen"],
      ]) {
        const corrected = await asUser((client) => storedRow(client, table, key));
        assert.ok(
          corrected.updated_at <= corrected.server_now,
          `${table.name} ${key}: ${corrected.updated_at}`,
        );
        assert.ok(
          corrected.deleted_at === null || corrected.deleted_at <= corrected.server_now,
          `${table.name} ${key}`,
        );
        const written = await asUser((client) =>
          upsert(client, table, {
            [table.key]: key,
            [table.content]: "unstuck",
            updated_at: new Date().toISOString(),
          }),
        );
        assert.equal(written.rowCount, 1, `${table.name} ${key}`);
      }
    } finally {
      await old.stop();
    }
  });
});

describe("size bounds on the cloud tables", () => {
  let cluster;
  let owner;

  before(async () => {
    cluster = await startCluster();
    owner = await createUser(cluster.superuser, "sizes@example.com");
  });

  after(async () => {
    await cluster?.stop();
  });

  const noteTooLarge = { code: "PT413", message: "A note can hold at most 64 KB in the cloud." };
  const scanTooLarge = { code: "PT413", message: "A scan can hold at most 16 MB in the cloud." };
  // A scan's JSON is measured as PostgreSQL writes it: {"pad": "..."} is the padding and 11 bytes.
  const scanOfBytes = (bytes) => JSON.stringify({ pad: "x".repeat(bytes - 11) });
  const cases = [
    { name: "a note of 96 KiB", table: tables[1], column: "note", value: "x".repeat(98304), refused: null },
    {
      name: "a note one byte larger",
      table: tables[1],
      column: "note",
      value: "x".repeat(98305),
      refused: noteTooLarge,
    },
    {
      name: "a note of fewer characters but more bytes",
      table: tables[1],
      column: "note",
      value: "é".repeat(49153),
      refused: noteTooLarge,
    },
    {
      name: "a scan of 16 MiB",
      table: tables[0],
      column: "scan_json",
      value: scanOfBytes(16 * 1024 * 1024),
      refused: null,
    },
    {
      name: "a scan one byte larger",
      table: tables[0],
      column: "scan_json",
      value: scanOfBytes(16 * 1024 * 1024 + 1),
      refused: scanTooLarge,
    },
  ];
  for (const entry of cases) {
    test(`${entry.table.name}: ${entry.name} is ${entry.refused ? "refused, new or replacing" : "taken"}`, async () => {
      const key = entry.name;
      const asOwner = (work, options) =>
        asCaller(cluster.authenticator, { role: "authenticated", userId: owner }, work, options);
      const write = (client) =>
        upsert(client, entry.table, {
          [entry.table.key]: key,
          [entry.column]: entry.value,
          updated_at: new Date().toISOString(),
        });
      if (!entry.refused) {
        const written = await asOwner(write);
        assert.equal(written.rowCount, 1);
        return;
      }
      // As a new row, and as the replacement of a small one.
      await asOwner(
        (client) =>
          upsert(client, entry.table, {
            [entry.table.key]: `${key} (replaced)`,
            [entry.column]: entry.column === "note" ? "small" : "{}",
          }),
        { keep: true },
      );
      for (const target of [key, `${key} (replaced)`]) {
        await assert.rejects(
          asOwner((client) =>
            upsert(client, entry.table, {
              [entry.table.key]: target,
              [entry.column]: entry.value,
              updated_at: new Date().toISOString(),
            }),
          ),
          (error) => {
            assert.deepEqual({ code: error.code, message: error.message }, entry.refused);
            assert.match(error.detail, /^The (note|scan's JSON) is \d+ bytes; at most \d+ are taken\.$/);
            return true;
          },
          target,
        );
      }
    });
  }
});

describe("the notes key table", () => {
  let cluster;
  let owner;
  let other;

  before(async () => {
    cluster = await startCluster();
    owner = await createUser(cluster.superuser, "key-owner@example.com");
    other = await createUser(cluster.superuser, "key-other@example.com");
    await asCaller(
      cluster.authenticator,
      { role: "authenticated", userId: owner },
      (client) =>
        client.query(
          "insert into public.note_keys (password_wrapped, recovery_wrapped) values ('owner-password-wrap', 'owner-recovery-wrap')",
        ),
      { keep: true },
    );
  });

  after(async () => {
    await cluster?.stop();
  });

  const asUser = (userId, work) => asCaller(cluster.authenticator, { role: "authenticated", userId }, work);

  async function refusedWith(promise, code, pattern) {
    await assert.rejects(promise, (error) => {
      assert.equal(error.code, code);
      assert.match(error.message, pattern);
      return true;
    });
  }

  test("another user can neither read, replace, take over nor remove the owner's notes key", async () => {
    const read = await asUser(other, (client) => client.query("select * from public.note_keys"));
    assert.equal(read.rowCount, 0);
    const replaced = await asUser(other, (client) =>
      client.query("update public.note_keys set password_wrapped = 'taken' where user_id = $1", [owner]),
    );
    assert.equal(replaced.rowCount, 0);
    const policy = /new row violates row-level security policy for table "note_keys"/;
    await refusedWith(
      asUser(other, (client) =>
        client.query("insert into public.note_keys (user_id, password_wrapped) values ($1, 'taken')", [
          owner,
        ]),
      ),
      "42501",
      policy,
    );
    await refusedWith(
      asUser(other, (client) =>
        client.query(
          `insert into public.note_keys (user_id, password_wrapped) values ($1, 'taken')
           on conflict (user_id) do update set password_wrapped = excluded.password_wrapped`,
          [owner],
        ),
      ),
      "42501",
      policy,
    );
    for (const userId of [other, owner]) {
      await refusedWith(
        asUser(userId, (client) => client.query("delete from public.note_keys")),
        "42501",
        /permission denied for table note_keys/,
      );
    }
    await refusedWith(
      asCaller(cluster.authenticator, { role: "anon" }, (client) =>
        client.query("select * from public.note_keys"),
      ),
      "42501",
      /permission denied for table note_keys/,
    );
    const ownerView = await asUser(owner, (client) =>
      client.query("select user_id, password_wrapped, recovery_wrapped from public.note_keys"),
    );
    assert.deepEqual(ownerView.rows, [
      { user_id: owner, password_wrapped: "owner-password-wrap", recovery_wrapped: "owner-recovery-wrap" },
    ]);
  });

  test("a replacement from the revision last seen is written at the server's time; one from an older revision is not", async () => {
    const replaced = await asUser(owner, async (client) => {
      const first = await client.query(
        `update public.note_keys set password_wrapped = 'new-password-wrap', updated_at = 'infinity', revision = 99
          where user_id = $1 and revision = 1
          returning revision, updated_at <= clock_timestamp() as in_the_past`,
        [owner],
      );
      const stale = await client.query(
        "update public.note_keys set password_wrapped = 'stale' where user_id = $1 and revision = 1",
        [owner],
      );
      return { first: first.rows, stale: stale.rowCount };
    });
    assert.deepEqual(replaced, { first: [{ revision: "2", in_the_past: true }], stale: 0 });
  });

  test("a wrapped key must be present and at most 4 KB", async () => {
    const cases = [
      { value: "", code: "23514", pattern: /note_keys_password_wrapped_size/ },
      { value: "k".repeat(4097), code: "PT413", pattern: /^A wrapped notes key can be at most 4 KB\.$/ },
    ];
    for (const { value, code, pattern } of cases) {
      await refusedWith(
        asUser(other, (client) =>
          client.query("insert into public.note_keys (password_wrapped) values ($1)", [value]),
        ),
        code,
        pattern,
      );
    }
  });
});
