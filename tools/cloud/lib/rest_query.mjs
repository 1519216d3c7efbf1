// Reads the part of the REST query language that the application's client sends (column lists,
// equality filters, ordering, limits, conflict targets) into SQL pieces. Names are checked and
// quoted here; values never enter the SQL text, they travel as parameters.
import { HttpError } from "./http_exchange.mjs";

const reserved = new Set(["select", "order", "limit", "offset", "on_conflict", "columns", "apikey"]);
const identifier = /^[A-Za-z_][A-Za-z0-9_]{0,62}$/;

function parseError(message, details = null) {
  return new HttpError(400, { code: "PGRST100", details, hint: null, message });
}

export function quoteName(name) {
  if (!identifier.test(name))
    throw parseError(`"${String(name).slice(0, 80)}" is not a column or table name`);
  return `"${name}"`;
}

/** A comma-separated list of names, each optionally in double quotes, e.g. the `columns` parameter. */
export function parseNameList(text, what) {
  const names = String(text)
    .split(",")
    .map((part) => part.trim().replace(/^"(.*)"$/, "$1"))
    .filter((part) => part !== "");
  if (names.length === 0) throw parseError(`"${what}" names no column`);
  for (const name of names) quoteName(name);
  return names;
}

/** The select list: every column, or plain column names. */
export function parseSelect(text) {
  if (text === null || text.trim() === "" || text.trim() === "*") return null;
  return parseNameList(text, "select");
}

function parseFilter(column, text) {
  const dot = text.indexOf(".");
  const operator = dot < 0 ? text : text.slice(0, dot);
  const operand = dot < 0 ? "" : text.slice(dot + 1);
  if (operator === "eq" || operator === "neq") return { column: quoteName(column), operator, value: operand };
  if (operator === "is" && ["null", "true", "false"].includes(operand.toLowerCase())) {
    return { column: quoteName(column), operator, value: operand.toLowerCase() };
  }
  throw parseError(
    `failed to parse filter (${text.slice(0, 80)})`,
    "The stand-in reads the eq, neq and is filters only",
  );
}

function parseOrder(text) {
  return text.split(",").map((term) => {
    const [column, ...modifiers] = term.trim().split(".");
    let direction = "asc";
    let nulls = null;
    for (const modifier of modifiers) {
      if (modifier === "asc" || modifier === "desc") direction = modifier;
      else if (modifier === "nullsfirst") nulls = "nulls first";
      else if (modifier === "nullslast") nulls = "nulls last";
      else throw parseError(`failed to parse order (${text.slice(0, 80)})`);
    }
    return { column: quoteName(column), direction, nulls };
  });
}

function parseCount(text, name) {
  if (text === null) return null;
  if (!/^\d{1,9}$/.test(text)) throw parseError(`"${name}" must be a whole number`);
  return Number(text);
}

/** Everything a request's query string says about the rows it reaches and what it answers. */
export function parseQuery(searchParams) {
  const filters = [];
  for (const [name, value] of searchParams) {
    if (!reserved.has(name)) filters.push(parseFilter(name, value));
  }
  const order = searchParams.get("order");
  const onConflict = searchParams.get("on_conflict");
  const columns = searchParams.get("columns");
  return {
    select: parseSelect(searchParams.get("select")),
    filters,
    order: order ? parseOrder(order) : [],
    limit: parseCount(searchParams.get("limit"), "limit"),
    offset: parseCount(searchParams.get("offset"), "offset"),
    onConflict: onConflict ? parseNameList(onConflict, "on_conflict") : null,
    columns: columns ? parseNameList(columns, "columns") : null,
  };
}

/** The WHERE clause of the filters, its parameters numbered from `firstParameter`. */
export function whereClause(filters, qualifier, firstParameter) {
  const values = [];
  const terms = filters.map((filter) => {
    const column = `${qualifier}.${filter.column}`;
    if (filter.operator === "is") return `${column} is ${filter.value}`;
    values.push(filter.value);
    const parameter = `$${firstParameter + values.length - 1}`;
    return filter.operator === "eq" ? `${column} = ${parameter}` : `${column} <> ${parameter}`;
  });
  return { sql: terms.length ? `where ${terms.join(" and ")}` : "", values };
}

export function orderClause(order, qualifier) {
  if (order.length === 0) return "";
  const terms = order.map(
    (term) => `${qualifier}.${term.column} ${term.direction}${term.nulls ? ` ${term.nulls}` : ""}`,
  );
  return `order by ${terms.join(", ")}`;
}

export function returningList(select, qualifier) {
  return select === null
    ? `${qualifier}.*`
    : select.map((name) => `${qualifier}.${quoteName(name)}`).join(", ");
}

/** The Prefer header's settings, e.g. "return=representation,resolution=merge-duplicates". */
export function parsePrefer(header) {
  const settings = {};
  const text = Array.isArray(header) ? header.join(",") : (header ?? "");
  for (const part of text.split(",")) {
    const [name, value] = part.trim().split("=");
    if (name) settings[name.trim()] = (value ?? "").trim();
  }
  return settings;
}
