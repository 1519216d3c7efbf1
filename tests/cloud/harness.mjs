// What the cloud tests share: the stand-in's own packages (installed beside it, not here), a
// cluster or gateway per test file, clients in the application's configuration, and helpers
// for the database level.
import { createRequire } from "node:module";

const standInPackages = createRequire(new URL("../../tools/cloud/package.json", import.meta.url));
export const { createClient } = standInPackages("@supabase/supabase-js");
export const pg = standInPackages("pg");
export { migrationFiles, startCluster } from "../../tools/cloud/lib/cluster.mjs";
export { startGateway } from "../../tools/cloud/lib/gateway.mjs";

/** A client that keeps its session in memory only, as a test needs. */
export function clientOf(gateway) {
  return createClient(gateway.url, gateway.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  });
}

/** A signed-in client of a new account (the gateway confirms addresses itself). */
export async function signedInClient(gateway, email, password = "correct horse") {
  const client = clientOf(gateway);
  const { data, error } = await client.auth.signUp({ email, password });
  if (error) throw error;
  if (!data.session) throw new Error(`no session for ${email}`);
  return { client, userId: data.session.user.id };
}

/** Every mail in the gateway's outbox to one address, as GET /outbox answers. */
export async function mailsTo(gateway, address) {
  const answer = await fetch(`${gateway.url}/outbox?to=${encodeURIComponent(address)}`, {
    headers: { apikey: gateway.publishableKey },
  });
  if (!answer.ok) throw new Error(`outbox answered ${answer.status}`);
  return answer.json();
}

/** The session a mail link leads to, read from the fragment of the page it redirects to. */
export async function followMailLink(link) {
  const answer = await fetch(link, { redirect: "manual" });
  const location = new URL(answer.headers.get("location"));
  return {
    status: answer.status,
    target: `${location.origin}${location.pathname}`,
    fragment: new URLSearchParams(location.hash.slice(1)),
  };
}

/**
 * Runs `work(client)` in one transaction as `role` with the given claims, as the REST side
 * does, and rolls back unless asked to keep the changes.
 */
export async function asCaller(connection, { role, userId }, work, { keep = false } = {}) {
  const client = new pg.Client(connection);
  await client.connect();
  try {
    await client.query("begin");
    const claims = role === "authenticated" ? { role, sub: userId, aud: "authenticated" } : { role };
    await client.query("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)", [
      role,
      JSON.stringify(claims),
    ]);
    const result = await work(client);
    await client.query(keep ? "commit" : "rollback");
    return result;
  } catch (error) {
    await client.query("rollback").catch(() => {});
    throw error;
  } finally {
    await client.end();
  }
}

/** Makes an account straight in the auth tables and answers its id. */
export async function createUser(superuser, email) {
  const client = new pg.Client(superuser);
  await client.connect();
  try {
    const result = await client.query(
      "insert into auth.users (email, encrypted_password, email_confirmed_at) values ($1, 'unused', now()) returning id",
      [email],
    );
    return result.rows[0].id;
  } finally {
    await client.end();
  }
}
