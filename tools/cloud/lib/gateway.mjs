// The loopback HTTP gateway: the hosted backend's auth and REST interfaces over the cluster, the
// API-key check in front of both, CORS for the application's page, and the outbox.
import { randomBytes } from "node:crypto";
import { createServer } from "node:http";
import pg from "pg";
import { createAuthService } from "./auth_service.mjs";
import { corsHeaders, HttpError, sendEmpty, sendJson } from "./http_exchange.mjs";
import { Outbox } from "./outbox.mjs";
import { serveTableRequest } from "./rest_service.mjs";
import { serveFunctionCall } from "./rpc_service.mjs";

// The application's own page, served by the window from its custom scheme.
export const applicationOrigin = "rackward://app";

/** A publishable key in the hosted form: "sb_publishable_" and 31 letters and digits, 46 in all. */
export function makePublishableKey() {
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const bytes = randomBytes(31);
  return `sb_publishable_${[...bytes].map((byte) => alphabet[byte % alphabet.length]).join("")}`;
}

function checkApiKey(request, url, publishableKey) {
  const given = request.headers.apikey ?? url.searchParams.get("apikey");
  if (typeof given !== "string" || given === "") {
    throw new HttpError(401, {
      message: "No API key found in request",
      hint: "No `apikey` request header or url param was found.",
    });
  }
  if (given !== publishableKey) {
    throw new HttpError(401, {
      message: "Invalid API key",
      hint: "Double check your Supabase `anon` or `service_role` API key.",
    });
  }
}

/**
 * Starts the gateway on a free loopback port. `cluster` is what startCluster answered.
 * Answers { url, publishableKey, outbox, close() }.
 */
export async function startGateway({
  cluster,
  confirmEmail = false,
  siteUrl = null,
  redirectUrls = [],
  allowedOrigins = [applicationOrigin],
  accessTokenSeconds = 3600,
  bodyLimit = 64 * 1024 * 1024,
  log = () => {},
}) {
  const publishableKey = makePublishableKey();
  const jwtSecret = randomBytes(32);
  const outbox = new Outbox(log);
  const restPool = new pg.Pool({ ...cluster.authenticator, max: 8 });
  const authPool = new pg.Pool({ ...cluster.authAdmin, max: 4 });
  // A server-side failure of an idle pooled connection must not end the process.
  restPool.on("error", (error) => log(`database connection lost: ${error.message}`));
  authPool.on("error", (error) => log(`database connection lost: ${error.message}`));
  let publicUrl = "";
  const serveAuthRequest = createAuthService({
    pool: authPool,
    jwtSecret,
    publicUrl: () => publicUrl,
    confirmEmail,
    outbox,
    siteUrl: () => siteUrl ?? `${publicUrl}/`,
    redirectUrls,
    accessTokenSeconds,
  });

  async function route(request, response) {
    const url = new URL(request.url, "http://127.0.0.1");
    const path = url.pathname;
    if (path === "/") {
      response.writeHead(200, { "Content-Type": "text/plain; charset=utf-8" });
      response.end("Rackward cloud stand-in\n");
      return;
    }
    const auth = /^\/auth\/v1\/([a-z_]+)$/.exec(path);
    // A mail link is opened by a browser, which has no key to send.
    if (auth && auth[1] === "verify" && request.method === "GET") {
      await serveAuthRequest(request, response, "verify", url);
      return;
    }
    checkApiKey(request, url, publishableKey);
    if (auth) {
      await serveAuthRequest(request, response, auth[1], url);
      return;
    }
    const rpc = /^\/rest\/v1\/rpc\/([^/]+)$/.exec(path);
    if (rpc) {
      await serveFunctionCall(request, response, {
        name: rpc[1],
        url,
        pool: restPool,
        publishableKey,
        jwtSecret,
        bodyLimit,
      });
      return;
    }
    const table = /^\/rest\/v1\/([^/]+)$/.exec(path);
    if (table) {
      await serveTableRequest(request, response, {
        table: table[1],
        url,
        pool: restPool,
        publishableKey,
        jwtSecret,
        bodyLimit,
      });
      return;
    }
    if (path === "/outbox" && request.method === "GET") {
      sendJson(response, 200, outbox.list(url.searchParams.get("to")));
      return;
    }
    throw new HttpError(404, { message: "no route matched" });
  }

  const server = createServer(async (request, response) => {
    const cors = corsHeaders(request, allowedOrigins);
    for (const [name, value] of Object.entries(cors)) response.setHeader(name, value);
    response.setHeader("X-Supabase-Api-Version", "2024-01-01");
    if (request.method === "OPTIONS") {
      sendEmpty(response, 204);
      return;
    }
    try {
      await route(request, response);
    } catch (error) {
      if (response.headersSent) {
        response.destroy();
        return;
      }
      if (error instanceof HttpError) {
        sendJson(response, error.status, error.body, error.headers);
        return;
      }
      log(
        `request failed: ${request.method} ${new URL(request.url, "http://127.0.0.1").pathname}: ${error?.message ?? error}`,
      );
      sendJson(response, 500, {
        code: "unexpected_failure",
        message: "The stand-in could not answer the request",
      });
    }
  });
  server.requestTimeout = 120_000;
  // A client reuses an idle connection for a while; the server must not close it sooner, or a
  // large upload on it meets a reset instead of an answer (the hosted side keeps them a minute).
  server.keepAliveTimeout = 65_000;
  server.headersTimeout = 66_000;

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  publicUrl = `http://127.0.0.1:${server.address().port}`;

  return {
    url: publicUrl,
    publishableKey,
    outbox,
    async close() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      await Promise.allSettled([restPool.end(), authPool.end()]);
    },
  };
}
