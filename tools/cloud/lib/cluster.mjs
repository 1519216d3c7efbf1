// A throwaway PostgreSQL cluster in a temporary folder, listening on a free loopback port, with
// the hosted platform's roles and auth schema and then the project's migrations applied.
import { execFileSync, spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import {
  chownSync,
  closeSync,
  existsSync,
  mkdtempSync,
  openSync,
  readdirSync,
  readFileSync,
  rmSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import pg from "pg";

const here = fileURLToPath(new URL(".", import.meta.url));
export const platformFile = join(here, "..", "platform.sql");
export const migrationsFolder = join(here, "..", "..", "..", "supabase", "migrations");

function postgresBinaries() {
  const root = "/usr/lib/postgresql";
  const preferred = join(root, "15", "bin");
  if (existsSync(join(preferred, "postgres"))) return preferred;
  const versions = existsSync(root) ? readdirSync(root).filter((name) => /^\d+$/.test(name)) : [];
  versions.sort((a, b) => Number(b) - Number(a));
  for (const version of versions) {
    const folder = join(root, version, "bin");
    if (existsSync(join(folder, "postgres"))) return folder;
  }
  throw new Error("PostgreSQL is not installed (postgresql-15); scripts/bootstrap installs it.");
}

// initdb and postgres refuse to run as root, so a root caller runs them as the postgres user.
function serverAccount() {
  if (process.getuid() !== 0) return {};
  const entry = execFileSync("getent", ["passwd", "postgres"], { encoding: "utf8" }).split(":");
  if (entry.length < 4) throw new Error("The postgres system user is missing; reinstall postgresql-15.");
  return { uid: Number(entry[2]), gid: Number(entry[3]) };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function runAs(account, program, args, options = {}) {
  return execFileSync(program, args, { ...account, stdio: ["ignore", "pipe", "pipe"], ...options });
}

function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

function logTail(logFile) {
  try {
    return readFileSync(logFile, "utf8").split("\n").slice(-15).join("\n");
  } catch {
    return "";
  }
}

// Blocks without spinning, for the process-exit path where nothing asynchronous runs any more.
function sleepSynchronously(milliseconds) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, milliseconds);
}

function isAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

async function waitUntilReady(connection, server, logFile) {
  const deadline = Date.now() + 60_000;
  for (;;) {
    if (server.exitCode !== null || server.signalCode !== null) {
      throw new Error(`PostgreSQL stopped while starting:\n${logTail(logFile)}`);
    }
    const client = new pg.Client(connection);
    try {
      await client.connect();
      await client.end();
      return;
    } catch (error) {
      await client.end().catch(() => {});
      if (Date.now() > deadline)
        throw new Error(`PostgreSQL did not start: ${error.message}\n${logTail(logFile)}`);
    }
    await sleep(100);
  }
}

async function applySqlFiles(connection, files) {
  const client = new pg.Client(connection);
  await client.connect();
  try {
    for (const file of files) {
      await client.query("begin");
      try {
        await client.query(readFileSync(file, "utf8"));
        await client.query("commit");
      } catch (error) {
        await client.query("rollback").catch(() => {});
        throw new Error(`${file}: ${error.message}`);
      }
    }
  } finally {
    await client.end();
  }
}

export function migrationFiles(folder = migrationsFolder) {
  return readdirSync(folder)
    .filter((name) => name.endsWith(".sql"))
    .sort()
    .map((name) => join(folder, name));
}

/**
 * Starts a cluster and answers with its connection settings and `stop()`, which shuts the server
 * down and removes the folder. The folder also goes when the process exits without calling it.
 */
export async function startCluster({ migrations = migrationFiles() } = {}) {
  const binaries = postgresBinaries();
  const account = serverAccount();
  const folder = mkdtempSync(join(tmpdir(), "rackward-cloud-"));
  const dataFolder = join(folder, "data");
  const logFile = join(folder, "postgres.log");
  let server = null;
  let stopped = false;

  const removeFolder = () => rmSync(folder, { recursive: true, force: true });
  // Immediate shutdown on a hard exit: the server's children end with it and its shared memory is freed.
  const stopOnExit = () => {
    if (stopped) return;
    stopped = true;
    if (server?.pid && isAlive(server.pid)) {
      process.kill(server.pid, "SIGQUIT");
      for (let waited = 0; waited < 5000 && isAlive(server.pid); waited += 50) sleepSynchronously(50);
    }
    removeFolder();
  };
  process.on("exit", stopOnExit);

  try {
    if (account.uid !== undefined) chownSync(folder, account.uid, account.gid);
    const environment = { ...process.env, LC_ALL: "C", HOME: folder };
    runAs(
      account,
      join(binaries, "initdb"),
      [
        "--pgdata",
        dataFolder,
        "--username",
        "postgres",
        "--encoding",
        "UTF8",
        "--locale",
        "C",
        "--auth-local",
        "trust",
        "--auth-host",
        "scram-sha-256",
        "--no-sync",
        "--no-instructions",
      ],
      { env: environment },
    );

    let port = 0;
    for (let attempt = 0; attempt < 5 && !server; attempt += 1) {
      port = await freePort();
      const log = openSync(logFile, "a");
      if (account.uid !== undefined) chownSync(logFile, account.uid, account.gid);
      const candidate = spawn(
        join(binaries, "postgres"),
        [
          "-D",
          dataFolder,
          "-h",
          "127.0.0.1",
          "-p",
          String(port),
          "-k",
          folder,
          "-c",
          "fsync=off",
          "-c",
          "synchronous_commit=off",
          "-c",
          "full_page_writes=off",
          "-c",
          "shared_buffers=32MB",
          "-c",
          "max_connections=40",
          "-c",
          "timezone=UTC",
          "-c",
          "log_min_messages=warning",
          "-c",
          "statement_timeout=30s",
        ],
        { ...account, env: environment, stdio: ["ignore", log, log] },
      );
      closeSync(log);
      const superuser = { host: folder, port, user: "postgres", database: "postgres" };
      try {
        await waitUntilReady(superuser, candidate, logFile);
        server = candidate;
      } catch (error) {
        if (candidate.exitCode === null && candidate.signalCode === null) candidate.kill("SIGQUIT");
        if (!/could not bind|address already in use/i.test(logTail(logFile)) || attempt === 4) throw error;
      }
    }

    const superuser = { host: folder, port, user: "postgres", database: "postgres" };
    const authenticatorPassword = randomBytes(24).toString("hex");
    const authAdminPassword = randomBytes(24).toString("hex");
    await applySqlFiles(superuser, [platformFile, ...migrations]);
    const client = new pg.Client(superuser);
    await client.connect();
    // Hex passwords made here, so they can stand in the statement as they are.
    await client.query(`alter role authenticator password '${authenticatorPassword}'`);
    await client.query(`alter role supabase_auth_admin password '${authAdminPassword}'`);
    await client.end();

    const loopback = { host: "127.0.0.1", port, database: "postgres" };
    return {
      port,
      folder,
      superuser,
      authenticator: { ...loopback, user: "authenticator", password: authenticatorPassword },
      authAdmin: { ...loopback, user: "supabase_auth_admin", password: authAdminPassword },
      async stop() {
        if (stopped) return;
        stopped = true;
        process.off("exit", stopOnExit);
        if (server && server.exitCode === null && server.signalCode === null) {
          const exited = new Promise((resolve) => server.once("exit", resolve));
          server.kill("SIGINT"); // fast shutdown: open connections are ended
          const timer = setTimeout(() => server.kill("SIGQUIT"), 10_000);
          await exited;
          clearTimeout(timer);
        }
        removeFolder();
      },
    };
  } catch (error) {
    stopOnExit();
    process.off("exit", stopOnExit);
    throw error;
  }
}
