// Computers for the cloud tests: each a window's store with its own local data and its own
// backend client, talking to the stand-in through a network that a test can hold up or fail.
import { backendPort } from "../cloud/backend_port";
import { memoryKeyring } from "../cloud/memory_keyring_for_tests";
import type { StandIn } from "../cloud/stand_in_for_tests";
import { createSupabaseClient, supabaseBackend } from "../cloud/supabase_backend";
import { memoryStorage } from "../library/__tests__/memory_storage";
import type { MemoryLocalDatabase } from "../library/memory_local_database";
import { syncStatusTexts } from "../library/sync_status";
import type { AppStore } from "./app_state";
import { makeTestStore, type StoredData, type TestStore } from "./test_support";

/** Called before every request of the client; a response it answers is used instead of the network's. */
export type RequestHook = (
  method: string,
  path: string,
) => Promise<Response | undefined> | Response | undefined;

export interface Computer extends TestStore {
  /** The backend client itself, to write as another program would. */
  client: ReturnType<typeof createSupabaseClient>;
  /** Replace to hold up or fail the next requests; the default lets every request through. */
  beforeRequest: RequestHook;
  /** Every request made, as "METHOD /path". */
  requests: string[];
  /** The page as it starts: the local load, the session watcher and the rest of the start-up. */
  start(): Promise<void>;
  /** The same computer after the window was closed and opened again. */
  restart(): Computer;
  /** Resolves once every cloud operation started so far has ended. */
  settle(): Promise<void>;
}

interface ComputerOptions {
  stored?: StoredData;
  database?: MemoryLocalDatabase;
  sessionStorage?: ReturnType<typeof memoryStorage>;
}

/** The local storage of the window's client session, as the page's storage hands it over. */
function asyncStorage(storage: ReturnType<typeof memoryStorage>) {
  return {
    getItem: async (key: string) => storage.getItem(key),
    setItem: async (key: string, value: string) => storage.setItem(key, value),
    removeItem: async (key: string) => storage.removeItem(key),
  };
}

/** The account keys that every computer of the tests holds. */
export const accountKeys = memoryKeyring({}, { makeMissing: true });

export function makeComputer(standIn: StandIn, options: ComputerOptions = {}): Computer {
  const sessionStorage = options.sessionStorage ?? memoryStorage();
  const requests: string[] = [];
  const computer = {} as Computer;
  computer.beforeRequest = () => undefined;
  const networkFetch: typeof fetch = async (input, init) => {
    const request = new Request(input, init);
    const path = new URL(request.url).pathname;
    requests.push(`${request.method} ${path}`);
    const replaced = await computer.beforeRequest(request.method, path);
    return replaced ?? fetch(request);
  };
  const client = createSupabaseClient(standIn, {
    storage: asyncStorage(sessionStorage),
    fetch: networkFetch,
  });
  // One backend for the window, as the page makes one.
  const backend = supabaseBackend(client, asyncStorage(sessionStorage));
  const test = makeTestStore({
    stored: options.stored,
    database: options.database,
    cloud: (logger, keys) =>
      backendPort({
        connect: async () => backend,
        sealer: keys,
        logger,
        setTimeout,
      }),
    keyring: accountKeys,
    // The cloud compares the times of rows with its own, so the computers keep the real time.
    now: () => new Date(),
  });
  test.host.appVersion.mockResolvedValue("0.1.3");
  test.host.siteUrl.mockResolvedValue("");
  test.host.getMachineIdentity.mockResolvedValue({ name: "Studio", platform: "Linux" });
  test.host.refreshVendorAliasCache.mockResolvedValue("up to date");
  test.fetch.mockResolvedValue(new Response("", { status: 404 }));
  return Object.assign(computer, test, {
    client,
    requests,
    start: () => test.state().window.startUp(),
    restart: () => makeComputer(standIn, { database: test.database, sessionStorage }),
    settle: async () => {
      // A session notification starts its sync a moment later, and says so in the sync status.
      const waiting = new Set<string>([syncStatusTexts.signedInSyncing, syncStatusTexts.syncing]);
      const deadline = Date.now() + 15_000;
      do {
        await new Promise((resolve) => setTimeout(resolve, 300));
        await test.state().account.whenCloudIdle();
      } while (waiting.has(test.state().account.syncStatus) && Date.now() < deadline);
    },
  });
}

/** A fresh address for each account the tests make. */
export function newEmail(label: string): string {
  return `${label}-${Date.now()}-${Math.random().toString(36).slice(2, 8)}@example.com`;
}

/** Signs up or in through the account dialog, as the user would. */
export async function signInThroughDialog(
  computer: { state(): AppStore },
  mode: "signup" | "signin",
  email: string,
  password: string,
): Promise<void> {
  computer.state().account.openDialog(mode, "leave-wizard");
  computer.state().account.edit({ email, password, termsAccepted: true });
  await computer.state().account.submit();
}
