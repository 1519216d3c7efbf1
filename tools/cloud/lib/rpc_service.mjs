// The REST side's function calls, POST /rest/v1/rpc/<name>: the body's members are the function's
// named arguments, and the call runs in one transaction as the caller, like a table request. A
// function returning a set answers a JSON array, any other its one value, a void one nothing.
import { HttpError, readJsonBody, sendEmpty, sendJson } from "./http_exchange.mjs";
import { quoteName } from "./rest_query.mjs";
import { checkSchema, inCallerTransaction, requestIdentity } from "./rest_service.mjs";

function notFound(name, given) {
  return new HttpError(404, {
    code: "PGRST202",
    details: `Searched for the function public.${name} with parameters ${given.join(", ") || "(none)"}, but no matches were found in the schema cache.`,
    hint: null,
    message: `Could not find the function public.${name}(${given.join(", ")}) in the schema cache`,
  });
}

function badRequest(message) {
  return new HttpError(400, { code: "PGRST100", details: null, hint: null, message });
}

/** The public functions of that name, each with its input arguments in order. */
async function candidates(client, name) {
  const result = await client.query(
    `select p.proretset as returns_set,
            p.prorettype = 'void'::regtype as returns_void,
            p.pronargs as input_count,
            p.pronargdefaults as defaults,
            coalesce(p.proargnames, '{}') as names,
            coalesce(p.proargmodes::text[], '{}') as modes,
            array(select format_type(type, null) from unnest(p.proargtypes) as type) as input_types
       from pg_proc p join pg_namespace n on n.oid = p.pronamespace
      where n.nspname = 'public' and p.proname = $1 and p.prokind = 'f'`,
    [name],
  );
  return result.rows.map((row) => {
    // Names cover every argument, modes (when present) tell the inputs from the results.
    const inputNames = row.names.filter(
      (_, index) => row.modes.length === 0 || "ibv".includes(row.modes[index]),
    );
    const inputs = row.input_types.map((type, index) => ({ name: inputNames[index] ?? "", type }));
    return { ...row, inputs, required: inputs.slice(0, row.input_count - row.defaults) };
  });
}

/** The one function whose inputs take exactly the given names and leave none required out. */
function chooseFunction(found, given) {
  return found.find(
    (candidate) =>
      given.every((name) => candidate.inputs.some((input) => input.name === name)) &&
      candidate.required.every((input) => given.includes(input.name)),
  );
}

async function callFunction(client, name, body) {
  const given = Object.keys(body);
  const chosen = chooseFunction(await candidates(client, name), given);
  if (!chosen) throw notFound(name, given);
  const inputs = chosen.inputs.filter((input) => given.includes(input.name));
  // The arguments come out of the body by name and type; no value enters the SQL text.
  const columns = inputs.map((input) => `${quoteName(input.name)} ${input.type}`).join(", ");
  const argumentList = inputs.map((input) => `${quoteName(input.name)} := _args.${quoteName(input.name)}`);
  const source = inputs.length
    ? `json_to_record($1::json) as _args(${columns}), public.${quoteName(name)}(${argumentList.join(", ")}) as _result`
    : `public.${quoteName(name)}() as _result`;
  const parameters = inputs.length ? [JSON.stringify(body)] : [];
  if (chosen.returns_void) {
    await client.query(`select from ${source}`, parameters);
    return { empty: true };
  }
  const value = chosen.returns_set ? "coalesce(json_agg(_result), '[]'::json)" : "to_json(_result)";
  const rows = await client.query(`select ${value}::text as body from ${source}`, parameters);
  return { body: rows.rows[0]?.body ?? "null" };
}

/** Serves /rest/v1/rpc/<name>. */
export async function serveFunctionCall(
  request,
  response,
  { name, url, pool, publishableKey, jwtSecret, bodyLimit },
) {
  checkSchema(request);
  const identity = requestIdentity(request, { publishableKey, jwtSecret });
  quoteName(name);
  if (request.method !== "POST") {
    throw new HttpError(405, {
      code: "PGRST117",
      details: null,
      hint: null,
      message: "The stand-in calls functions with POST only",
    });
  }
  for (const parameter of url.searchParams.keys()) {
    if (parameter !== "apikey") throw badRequest(`The stand-in takes no "${parameter}" on a function call`);
  }
  const body = await readJsonBody(request, bodyLimit, {});
  if (body === null || typeof body !== "object" || Array.isArray(body)) {
    throw badRequest("A function call takes one JSON object of named arguments");
  }
  const answer = await inCallerTransaction(pool, identity, (client) => callFunction(client, name, body));
  if (answer.empty) {
    sendEmpty(response, 204);
    return;
  }
  sendJson(response, 200, answer.body);
}
