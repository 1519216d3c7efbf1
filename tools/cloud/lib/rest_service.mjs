// The REST side: one table request runs in one transaction as the caller's role with the
// caller's claims, so PostgreSQL's grants and row-level security decide what it may reach. The
// gateway adds no access rules of its own.
import { HttpError, readJsonBody, sendEmpty, sendJson } from "./http_exchange.mjs";
import { TokenError, verifyToken } from "./json_web_token.mjs";
import {
  orderClause,
  parsePrefer,
  parseQuery,
  quoteName,
  returningList,
  whereClause,
} from "./rest_query.mjs";

const singleObject = "application/vnd.pgrst.object+json";

function bearerToken(request) {
  const header = request.headers.authorization;
  const match = typeof header === "string" ? /^Bearer\s+(\S+)$/i.exec(header) : null;
  return match ? match[1] : null;
}

/** The role and claims a request runs with: anon for the publishable key, else the token's. */
export function requestIdentity(request, { publishableKey, jwtSecret }) {
  const token = bearerToken(request);
  if (token === null || token === publishableKey) return { role: "anon", claims: { role: "anon" } };
  let claims;
  try {
    claims = verifyToken(token, jwtSecret);
  } catch (error) {
    if (!(error instanceof TokenError)) throw error;
    const expired = /expired/.test(error.message);
    throw new HttpError(
      401,
      {
        code: expired ? "PGRST303" : "PGRST301",
        details: null,
        hint: null,
        message: expired ? "JWT expired" : "JWT could not be verified",
      },
      { "WWW-Authenticate": 'Bearer error="invalid_token"' },
    );
  }
  if (claims.role !== "authenticated" && claims.role !== "anon") {
    throw new HttpError(401, {
      code: "PGRST301",
      details: null,
      hint: null,
      message: "JWT role is not allowed",
    });
  }
  return { role: claims.role, claims };
}

function statusOfDatabaseError(code, role) {
  // A function may name the HTTP status itself: PT413 answers 413.
  if (/^PT[1-5][0-9]{2}$/.test(code)) return Number(code.slice(2));
  if (code === "P0001") return 400;
  if (code === "42501") return role === "anon" ? 401 : 403;
  if (code === "23505" || code === "23503") return 409;
  if (code === "42P01" || code === "42883") return 404;
  if (code?.startsWith("22") || code?.startsWith("23") || code?.startsWith("42")) return 400;
  return 500;
}

function databaseError(error, role) {
  if (error instanceof HttpError || typeof error?.code !== "string" || error.code.length !== 5) return error;
  return new HttpError(statusOfDatabaseError(error.code, role), {
    code: error.code,
    details: error.detail ?? null,
    hint: error.hint ?? null,
    message: error.message,
  });
}

export async function inCallerTransaction(pool, identity, work) {
  const client = await pool.connect();
  try {
    await client.query("begin");
    await client.query("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)", [
      identity.role,
      JSON.stringify(identity.claims),
    ]);
    const result = await work(client);
    await client.query("commit");
    return result;
  } catch (error) {
    await client.query("rollback").catch(() => {});
    throw databaseError(error, identity.role);
  } finally {
    client.release();
  }
}

export function checkSchema(request) {
  const profile = request.headers["accept-profile"] ?? request.headers["content-profile"];
  if (profile !== undefined && profile !== "public") {
    throw new HttpError(406, {
      code: "PGRST106",
      details: null,
      hint: null,
      message: "The schema must be one of the following: public",
    });
  }
}

async function primaryKeyColumns(client, table) {
  const result = await client.query(
    `select a.attname as name from pg_index i
       join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey)
      where i.indrelid = to_regclass($1) and i.indisprimary order by a.attnum`,
    [`public.${table}`],
  );
  return result.rows.map((row) => row.name);
}

function rowsOfBody(body) {
  const rows = Array.isArray(body) ? body : [body];
  for (const row of rows) {
    if (row === null || typeof row !== "object" || Array.isArray(row)) {
      throw new HttpError(400, {
        code: "PGRST102",
        details: null,
        hint: null,
        message: "All object keys must match",
      });
    }
  }
  return rows;
}

/** The Content-Range of rows that start at `first` of `total` (unknown: null). */
function contentRange(rows, first, total) {
  return rows.length ? `${first}-${first + rows.length - 1}/${total ?? "*"}` : `*/${total ?? 0}`;
}

function answerRows(request, response, { status, rows, first = 0, total, representation }) {
  const range = contentRange(rows, first, total);
  if (!representation) {
    sendEmpty(response, status === 200 ? 204 : status, { "Content-Range": range });
    return;
  }
  if ((request.headers.accept ?? "").startsWith(singleObject)) {
    if (rows.length !== 1) {
      throw new HttpError(406, {
        code: "PGRST116",
        details: `The result contains ${rows.length} rows`,
        hint: null,
        message: "JSON object requested, multiple (or no) rows returned",
      });
    }
    sendJson(response, status, rows[0], { "Content-Range": range });
    return;
  }
  sendJson(response, status, rows, { "Content-Range": range });
}

async function readRows(client, table, query, prefer) {
  const where = whereClause(query.filters, "_target", 1);
  const limit = query.limit === null ? "" : `limit ${query.limit}`;
  const offset = query.offset === null ? "" : `offset ${query.offset}`;
  const sql = `select coalesce(json_agg(_row), '[]'::json)::text as body from (
      select ${returningList(query.select, "_target")} from public.${table} as _target
      ${where.sql} ${orderClause(query.order, "_target")} ${limit} ${offset}) as _row`;
  const rows = JSON.parse((await client.query(sql, where.values)).rows[0].body);
  let total = null;
  if (prefer.count === "exact") {
    const counted = await client.query(
      `select count(*)::bigint as total from public.${table} as _target ${where.sql}`,
      where.values,
    );
    total = Number(counted.rows[0].total);
  }
  return { rows, total };
}

async function insertRows(client, table, query, prefer, body) {
  const rows = rowsOfBody(body);
  if (rows.length === 0) return [];
  if (prefer.missing === "default") {
    throw new HttpError(400, {
      code: "PGRST100",
      details: null,
      hint: null,
      message: "The stand-in does not take missing=default",
    });
  }
  const columns = query.columns ?? [...new Set(rows.flatMap((row) => Object.keys(row)))];
  if (columns.length === 0)
    throw new HttpError(400, {
      code: "PGRST100",
      details: null,
      hint: null,
      message: "The rows name no column",
    });
  const names = columns.map(quoteName).join(", ");
  let conflict = "";
  const resolution = prefer.resolution;
  if (resolution === "merge-duplicates" || resolution === "ignore-duplicates") {
    const target = query.onConflict ?? (await primaryKeyColumns(client, table));
    const targetNames = target.map(quoteName);
    if (resolution === "ignore-duplicates") {
      conflict = `on conflict (${targetNames.join(", ")}) do nothing`;
    } else {
      const updated = columns
        .filter((name) => !target.includes(name))
        .map((name) => `${quoteName(name)} = excluded.${quoteName(name)}`);
      conflict = updated.length
        ? `on conflict (${targetNames.join(", ")}) do update set ${updated.join(", ")}`
        : `on conflict (${targetNames.join(", ")}) do nothing`;
    }
  }
  const sql = `with _written as (
      insert into public.${table} as _target (${names})
      select ${names} from json_populate_recordset(null::public.${table}, $1::json)
      ${conflict}
      returning ${returningList(query.select, "_target")})
    select coalesce(json_agg(_written), '[]'::json)::text as body from _written`;
  return JSON.parse((await client.query(sql, [JSON.stringify(rows)])).rows[0].body);
}

async function updateRows(client, table, query, body) {
  if (body === null || typeof body !== "object" || Array.isArray(body)) {
    throw new HttpError(400, {
      code: "PGRST102",
      details: null,
      hint: null,
      message: "An update takes one JSON object",
    });
  }
  const columns = Object.keys(body);
  if (columns.length === 0) return [];
  const assignments = columns.map((name) => `${quoteName(name)} = _given.${quoteName(name)}`).join(", ");
  const where = whereClause(query.filters, "_target", 2);
  const sql = `with _written as (
      update public.${table} as _target set ${assignments}
      from json_populate_record(null::public.${table}, $1::json) as _given
      ${where.sql}
      returning ${returningList(query.select, "_target")})
    select coalesce(json_agg(_written), '[]'::json)::text as body from _written`;
  return JSON.parse((await client.query(sql, [JSON.stringify(body), ...where.values])).rows[0].body);
}

async function deleteRows(client, table, query) {
  const where = whereClause(query.filters, "_target", 1);
  const sql = `with _written as (
      delete from public.${table} as _target ${where.sql}
      returning ${returningList(query.select, "_target")})
    select coalesce(json_agg(_written), '[]'::json)::text as body from _written`;
  return JSON.parse((await client.query(sql, where.values)).rows[0].body);
}

/** Serves /rest/v1/<table>. */
export async function serveTableRequest(
  request,
  response,
  { table: tableName, url, pool, publishableKey, jwtSecret, bodyLimit },
) {
  checkSchema(request);
  const identity = requestIdentity(request, { publishableKey, jwtSecret });
  const table = quoteName(tableName);
  const query = parseQuery(url.searchParams);
  const prefer = parsePrefer(request.headers.prefer);
  const representation = prefer.return === "representation";
  const method = request.method;
  if (method === "GET" || method === "HEAD") {
    const { rows, total } = await inCallerTransaction(pool, identity, (client) =>
      readRows(client, table, query, prefer),
    );
    if (method === "HEAD") {
      sendEmpty(response, 200, {
        "Content-Range": contentRange(rows, query.offset ?? 0, total),
      });
      return;
    }
    answerRows(request, response, {
      status: 200,
      rows,
      first: query.offset ?? 0,
      total,
      representation: true,
    });
    return;
  }
  if (method === "POST" || method === "PATCH") {
    const body = await readJsonBody(request, bodyLimit, null);
    const rows = await inCallerTransaction(pool, identity, (client) =>
      method === "POST"
        ? insertRows(client, table, query, prefer, body)
        : updateRows(client, table, query, body),
    );
    answerRows(request, response, {
      status: method === "POST" ? 201 : 200,
      rows,
      total: rows.length,
      representation,
    });
    return;
  }
  if (method === "DELETE") {
    const rows = await inCallerTransaction(pool, identity, (client) => deleteRows(client, table, query));
    answerRows(request, response, { status: 200, rows, total: rows.length, representation });
    return;
  }
  throw new HttpError(405, {
    code: "PGRST117",
    details: null,
    hint: null,
    message: `Unsupported HTTP method: ${method}`,
  });
}
