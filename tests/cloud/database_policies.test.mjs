// The schema as PostgreSQL enforces it: row ownership through row-level security for signed-in
// users, nothing at all for anonymous callers, the caller as a row's default owner, and the
// trigger that keeps a newer row against a stale upload.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { asCaller, createUser, startCluster } from "./harness.mjs";

// Each table with the column that, with user_id, names a row, and the content a test changes.
const tables = [
  { name: "scans", key: "local_scan_id", keyValue: "2026-03-01T10:00:00.000Z", content: "machine_name" },
  { name: "notes", key: "note_key", keyValue: "vendor:fabfilter", content: "note" },
];

// Names come from the table above only; every value is a parameter.
function insertSql(table, columns, { upsert = false } = {}) {
  const parameters = columns.map((_, index) => `$${index + 1}`).join(", ");
  const conflict = upsert
    ? ` on conflict (user_id, ${table.key}) do update set ${columns
        .filter((column) => column !== "user_id" && column !== table.key)
        .map((column) => `${column} = excluded.${column}`)
        .join(", ")}`
    : "";
  return `insert into public.${table.name} (${columns.join(", ")}) values (${parameters})${conflict} returning *`;
}

async function write(client, table, row, options) {
  const columns = Object.keys(row);
  return client.query(insertSql(table, columns, options), Object.values(row));
}

function rowOf(table, fields) {
  return {
    [table.key]: table.keyValue,
    [table.content]: "owner's copy",
    updated_at: "2026-03-01T10:00:00.000Z",
    ...fields,
  };
}

async function expectRefusal(promise, pattern) {
  await assert.rejects(promise, (error) => {
    assert.equal(error.code, "42501");
    assert.match(error.message, pattern);
    return true;
  });
}

describe("the cloud tables", () => {
  let cluster;
  let owner;
  let other;

  before(async () => {
    cluster = await startCluster();
    owner = await createUser(cluster.superuser, "owner@example.com");
    other = await createUser(cluster.superuser, "other@example.com");
    for (const table of tables) {
      await asCaller(
        cluster.authenticator,
        { role: "authenticated", userId: owner },
        (client) => write(client, table, rowOf(table)),
        {
          keep: true,
        },
      );
    }
  });

  after(async () => {
    await cluster?.stop();
  });

  for (const table of tables) {
    test(`another user can neither read, change, remove nor take over the first user's ${table.name}`, async () => {
      const asOther = (work) =>
        asCaller(cluster.authenticator, { role: "authenticated", userId: other }, work);
      const read = await asOther((client) => client.query(`select * from public.${table.name}`));
      assert.equal(read.rowCount, 0);
      const changed = await asOther((client) =>
        client.query(
          `update public.${table.name} set ${table.content} = 'taken', updated_at = now() + interval '1 day'`,
        ),
      );
      assert.equal(changed.rowCount, 0);
      const removed = await asOther((client) => client.query(`delete from public.${table.name}`));
      assert.equal(removed.rowCount, 0);
      const newRowPolicy = /new row violates row-level security policy for table/;
      await expectRefusal(
        asOther((client) =>
          write(client, table, rowOf(table, { user_id: owner, updated_at: "2027-01-01T00:00:00.000Z" })),
        ),
        newRowPolicy,
      );
      await expectRefusal(
        asOther((client) =>
          write(
            client,
            table,
            rowOf(table, {
              user_id: owner,
              [table.content]: "taken",
              updated_at: "2027-01-01T00:00:00.000Z",
            }),
            {
              upsert: true,
            },
          ),
        ),
        newRowPolicy,
      );
      // The same key under the other user's own id is a row of their own beside the owner's.
      const ownCopy = await asOther(async (client) => {
        await write(client, table, rowOf(table, { [table.content]: "other's copy" }), { upsert: true });
        return client.query(`select user_id, ${table.content} as content from public.${table.name}`);
      });
      assert.deepEqual(ownCopy.rows, [{ user_id: other, content: "other's copy" }]);
      const ownerView = await asCaller(
        cluster.authenticator,
        { role: "authenticated", userId: owner },
        (client) => client.query(`select user_id, ${table.content} as content from public.${table.name}`),
      );
      assert.deepEqual(ownerView.rows, [{ user_id: owner, content: "owner's copy" }]);
    });

    test(`an anonymous caller neither sees nor writes ${table.name}`, async () => {
      const asAnonymous = (work) => asCaller(cluster.authenticator, { role: "anon" }, work);
      const denied = new RegExp(`permission denied for table ${table.name}`);
      await expectRefusal(
        asAnonymous((client) => client.query(`select * from public.${table.name}`)),
        denied,
      );
      await expectRefusal(
        asAnonymous((client) => write(client, table, rowOf(table, { user_id: owner }))),
        denied,
      );
    });

    test(`a ${table.name} row inserted without a user id belongs to the caller`, async () => {
      const written = await asCaller(
        cluster.authenticator,
        { role: "authenticated", userId: other },
        (client) => write(client, table, rowOf(table, { [table.key]: "without-owner" })),
      );
      assert.equal(written.rows[0].user_id, other);
    });
  }

  // Stored row, then an upload on the same key: which of the two the table holds afterwards.
  const older = "2026-05-01T00:00:00.000Z";
  const stored = "2026-05-02T00:00:00.000Z";
  const newer = "2026-05-03T00:00:00.000Z";
  const cases = [
    {
      name: "a stale copy leaves a newer row unchanged",
      storedDeleted: null,
      upload: older,
      uploadDeleted: null,
      kept: "stored",
    },
    {
      name: "a stale copy does not revive a newer tombstone",
      storedDeleted: stored,
      upload: older,
      uploadDeleted: null,
      kept: "stored",
    },
    {
      name: "a stale tombstone does not delete a newer row",
      storedDeleted: null,
      upload: older,
      uploadDeleted: older,
      kept: "stored",
    },
    {
      name: "an upload of the same time replaces the row",
      storedDeleted: null,
      upload: stored,
      uploadDeleted: null,
      kept: "upload",
    },
    {
      name: "a newer copy replaces the row",
      storedDeleted: null,
      upload: newer,
      uploadDeleted: null,
      kept: "upload",
    },
    {
      name: "a newer copy replaces a tombstone",
      storedDeleted: stored,
      upload: newer,
      uploadDeleted: null,
      kept: "upload",
    },
    {
      name: "a newer tombstone replaces the row",
      storedDeleted: null,
      upload: newer,
      uploadDeleted: newer,
      kept: "upload",
    },
  ];
  for (const table of tables) {
    for (const entry of cases) {
      test(`${table.name}: ${entry.name}`, async () => {
        const row = await asCaller(
          cluster.authenticator,
          { role: "authenticated", userId: other },
          async (client) => {
            const key = { [table.key]: "contested" };
            await write(
              client,
              table,
              rowOf(table, {
                ...key,
                [table.content]: "stored",
                updated_at: stored,
                deleted_at: entry.storedDeleted,
              }),
            );
            await write(
              client,
              table,
              rowOf(table, {
                ...key,
                [table.content]: "upload",
                updated_at: entry.upload,
                deleted_at: entry.uploadDeleted,
              }),
              { upsert: true },
            );
            const result = await client.query(
              `select ${table.content} as content, updated_at, deleted_at from public.${table.name} where ${table.key} = 'contested'`,
            );
            return result.rows[0];
          },
        );
        const expected =
          entry.kept === "stored"
            ? { content: "stored", updated_at: stored, deleted_at: entry.storedDeleted }
            : { content: "upload", updated_at: entry.upload, deleted_at: entry.uploadDeleted };
        assert.deepEqual(
          {
            content: row.content,
            updated_at: row.updated_at.toISOString(),
            deleted_at: row.deleted_at?.toISOString() ?? null,
          },
          expected,
        );
      });
    }
  }
});
