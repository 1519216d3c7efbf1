// Computers for the cloud tests: each a window's store with its own local storage and its own
// backend client, talking to the stand-in through a network that a test can hold up or fail.
import type { CloudClient } from "../cloud/cloud_client";
import { createCloudClient } from "../cloud/create_cloud_client";
import type { StandIn } from "../cloud/stand_in_for_tests";
import { createNoteProtection, loadLocalState, memoryStorage, syncStatusTexts } from "../library";
import { makeTestStore, type TestStore } from "./test_support";

/** Called before every request of the client; a response it answers is used instead of the network's. */
export type RequestHook = (
  method: string,
  path: string,
) => Promise<Response | undefined> | Response | undefined;

export interface Computer extends TestStore {
  client: CloudClient;
  /** Replace to hold up or fail the next requests; the default lets every request through. */
  beforeRequest: RequestHook;
  /** Every request made, as "METHOD /path". */
  requests: string[];
  /** The page as it starts: the local load and the session watcher. */
  start(): Promise<void>;
  /** The same computer after the window was closed and opened again. */
  restart(): Computer;
  /** Resolves once every cloud operation started so far has ended. */
  settle(): Promise<void>;
}

interface ComputerOptions {
  stored?: Record<string, string>;
  storage?: ReturnType<typeof memoryStorage>;
  sessionStorage?: ReturnType<typeof memoryStorage>;
}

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
  const client = createCloudClient(standIn, { storage: sessionStorage, fetch: networkFetch });
  const test = makeTestStore({
    stored: options.stored,
    storage: options.storage,
    connectCloud: async () => client,
    // The cloud compares the times of rows with its own, so the computers keep the real time.
    now: () => new Date(),
  });
  return Object.assign(computer, test, {
    client,
    requests,
    start: async () => {
      // Notes are stored as they stand here: these computers have no native side to seal with.
      test.store.setState((await loadLocalState(test.storage, createNoteProtection(null))).state);
      await test.store.getState().watchAccount();
    },
    restart: () => makeComputer(standIn, { storage: test.storage, sessionStorage }),
    settle: async () => {
      // A session notification starts its sync a moment later, and says so in the sync status.
      const waiting = new Set<string>([syncStatusTexts.signedInSyncing, syncStatusTexts.syncing]);
      const deadline = Date.now() + 15_000;
      do {
        await new Promise((resolve) => setTimeout(resolve, 300));
        await test.store.getState().whenCloudIdle();
      } while (waiting.has(test.store.getState().syncStatus) && Date.now() < deadline);
    },
  });
}

/** A fresh address for each account the tests make. */
export function newEmail(label: string): string {
  return `${label}-${Date.now()}-${Math.random().toString(36).slice(2, 8)}@example.com`;
}

/** Signs up or in through the account dialog, as the user would. */
export async function signInThroughDialog(
  computer: Computer,
  mode: "signup" | "signin",
  email: string,
  password: string,
): Promise<void> {
  const state = computer.store.getState();
  state.openAccountDialog(mode, "leave-wizard");
  state.editAccount({ email, password, termsAccepted: true });
  await computer.store.getState().submitAccount();
}
