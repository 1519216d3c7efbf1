// Reading requests and writing answers: bounded bodies, JSON replies and the CORS headers for
// the application's page.
export class HttpError extends Error {
  constructor(status, body, headers = {}) {
    super(typeof body?.message === "string" ? body.message : (body?.msg ?? `HTTP ${status}`));
    this.status = status;
    this.body = body;
    this.headers = headers;
  }
}

/** The whole body, refused with 413 past the limit. */
export function readBody(request, limitBytes) {
  return new Promise((resolve, reject) => {
    const declared = Number(request.headers["content-length"]);
    if (Number.isFinite(declared) && declared > limitBytes) {
      reject(new HttpError(413, { message: "Request body is too large" }));
      request.resume();
      return;
    }
    const chunks = [];
    let size = 0;
    request.on("data", (chunk) => {
      size += chunk.length;
      if (size > limitBytes) {
        reject(new HttpError(413, { message: "Request body is too large" }));
        request.destroy();
        return;
      }
      chunks.push(chunk);
    });
    request.on("end", () => resolve(Buffer.concat(chunks)));
    request.on("error", reject);
  });
}

/** The body as JSON; an empty body is `fallback`, a malformed one a 400. */
export async function readJsonBody(request, limitBytes, fallback = {}) {
  const body = await readBody(request, limitBytes);
  if (body.length === 0) return fallback;
  try {
    return JSON.parse(body.toString("utf8"));
  } catch {
    throw new HttpError(400, {
      code: "bad_json",
      error_code: "bad_json",
      msg: "Could not parse request body as JSON",
    });
  }
}

export function sendJson(response, status, body, headers = {}) {
  const text = typeof body === "string" ? body : JSON.stringify(body);
  response.writeHead(status, { "Content-Type": "application/json; charset=utf-8", ...headers });
  response.end(text);
}

export function sendEmpty(response, status, headers = {}) {
  response.writeHead(status, headers);
  response.end();
}

const allowedMethods = "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS";
const exposedHeaders = "Content-Range, X-Supabase-Api-Version";

/** CORS headers for a request from one of the allowed origins; none for any other origin. */
export function corsHeaders(request, allowedOrigins) {
  const origin = request.headers.origin;
  if (typeof origin !== "string" || !allowedOrigins.includes(origin)) return {};
  const requested = request.headers["access-control-request-headers"];
  return {
    "Access-Control-Allow-Origin": origin,
    "Access-Control-Allow-Methods": allowedMethods,
    "Access-Control-Allow-Headers":
      typeof requested === "string" && /^[A-Za-z0-9, -]{0,1000}$/.test(requested)
        ? requested
        : "authorization, x-client-info, apikey, content-type, prefer, accept-profile, content-profile, x-supabase-api-version, x-retry-count",
    "Access-Control-Expose-Headers": exposedHeaders,
    "Access-Control-Max-Age": "600",
    Vary: "Origin",
  };
}
