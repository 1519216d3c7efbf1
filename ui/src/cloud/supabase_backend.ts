// The hosted backend through its own client library: accounts and the two tables, reached with the
// project's address and publishable key. The client keeps its session in the storage it is given,
// restores it at start and refreshes the access token by itself. The library is large and nothing
// on the first screen needs it, so the page loads this module, and the library with it, only when
// it connects.
import {
  createClient,
  isAuthSessionMissingError,
  type Session,
  type SupabaseClient,
} from "@supabase/supabase-js";
import type { CloudSettings } from "../library/backend_records";
import type { CloudBackend, NoteKeyRow, SavedRow } from "./backend";
import type { CloudSession } from "./cloud_port";
import type { SessionStorage } from "./sealed_session_storage";

/** The key under which the client keeps its session. */
export const sessionStorageKey = "rackward-cloud-session";

export interface SupabaseBackendOptions {
  /** Where the session is kept; the page's local storage when absent. */
  storage?: SessionStorage;
  /** The network; the page's own fetch when absent. */
  fetch?: typeof fetch;
}

/** PostgreSQL's code for a row that is there already. */
const uniqueViolation = "23505";

/** What the window keeps of a backend session; none without a signed-in user. */
function cloudSessionOf(session: Session | null | undefined): CloudSession | null {
  const user = session?.user;
  if (!user?.id) return null;
  return { userId: user.id, email: user.email ?? "" };
}

/** The answer, or its error thrown as it stands. */
function checked<Answer extends { error: unknown }>(answer: Answer): Answer {
  if (answer.error) throw answer.error;
  return answer;
}

export function createSupabaseClient(
  settings: CloudSettings,
  options: SupabaseBackendOptions = {},
): SupabaseClient {
  return createClient(settings.url, settings.publishableKey, {
    auth: {
      storageKey: sessionStorageKey,
      persistSession: true,
      autoRefreshToken: true,
      // The page's address never carries a session: a recovery link comes back through the
      // rackward: link handler, with a one-time code that only this computer's verifier redeems.
      detectSessionInUrl: false,
      flowType: "pkce",
      ...(options.storage ? { storage: options.storage } : {}),
    },
    global: options.fetch ? { fetch: options.fetch } : {},
  });
}

/** The access token of a stored session's text, if it has one. */
function accessTokenOf(stored: string | null): string | null {
  try {
    const session: unknown = JSON.parse(stored ?? "null");
    const token = (session as { access_token?: unknown } | null)?.access_token;
    return typeof token === "string" && token !== "" ? token : null;
  } catch {
    return null;
  }
}

/** The page's own local storage, as the client keeps its session there when it is given none. */
const pageStorage: SessionStorage = {
  getItem: async (key) => globalThis.localStorage?.getItem(key) ?? null,
  setItem: async (key, value) => globalThis.localStorage?.setItem(key, value),
  removeItem: async (key) => globalThis.localStorage?.removeItem(key),
};

/** `storage` is where the client keeps its session (the one it was made with). */
export function supabaseBackend(client: SupabaseClient, storage: SessionStorage = pageStorage): CloudBackend {
  // The token of a session forgotten here, until the server has been told.
  let forgottenToken: string | null = null;
  return {
    signUp: async (email, password) =>
      cloudSessionOf(checked(await client.auth.signUp({ email, password })).data.session),
    signIn: async (email, password) =>
      cloudSessionOf(checked(await client.auth.signInWithPassword({ email, password })).data.session),
    async requestPasswordReset(email, redirectTo) {
      checked(await client.auth.resetPasswordForEmail(email, { redirectTo }));
    },
    async updatePassword(password) {
      checked(await client.auth.updateUser({ password }));
    },
    async forgetSession() {
      forgottenToken = accessTokenOf(await storage.getItem(sessionStorageKey)) ?? forgottenToken;
      await storage.removeItem(sessionStorageKey);
      await storage.removeItem(`${sessionStorageKey}-code-verifier`);
    },
    async signOut() {
      const token = forgottenToken;
      // This computer's session only: the user's other computers stay signed in.
      if (!token) {
        checked(await client.auth.signOut({ scope: "local" }));
        return;
      }
      const { error } = await client.auth.admin.signOut(token, "local");
      forgottenToken = null;
      // A token or session the server no longer knows is signed out already.
      const status = (error as { status?: number } | null)?.status;
      if (error && !isAuthSessionMissingError(error) && status !== 401 && status !== 403 && status !== 404)
        throw error;
    },
    exchangeRecoveryCode: async (code) =>
      cloudSessionOf(checked(await client.auth.exchangeCodeForSession(code)).data.session),
    holdRecoverySession: async (session) =>
      cloudSessionOf(
        checked(
          await client.auth.setSession({
            access_token: session.access_token,
            refresh_token: session.refresh_token,
          }),
        ).data.session,
      ),
    currentSession: async () => cloudSessionOf(checked(await client.auth.getSession()).data.session),
    watchSession(listener) {
      const { data } = client.auth.onAuthStateChange((event, backendSession) => {
        const session = cloudSessionOf(backendSession);
        if (event === "PASSWORD_RECOVERY") listener({ kind: "password-recovery", session });
        else if (session) listener({ kind: "signed-in", session });
        else listener({ kind: "signed-out" });
      });
      return () => data.subscription.unsubscribe();
    },

    saveNotes: async (changes) =>
      (checked(await client.rpc("save_notes", { changes })).data as SavedRow[] | null) ?? [],
    saveScans: async (changes) =>
      (checked(await client.rpc("save_scans", { changes })).data as SavedRow[] | null) ?? [],
    downloadScans: async () =>
      checked(await client.from("scans").select("*").order("scanned_at", { ascending: false })).data ?? [],
    downloadNotes: async () => checked(await client.from("notes").select("*")).data ?? [],

    async readNoteKey() {
      const rows = checked(await client.from("note_keys").select("*")).data ?? [];
      return (rows[0] as NoteKeyRow | undefined) ?? null;
    },
    async insertNoteKey(row) {
      const { error } = await client.from("note_keys").insert(row);
      if (error && (error as { code?: string }).code === uniqueViolation) return "exists";
      if (error) throw error;
      return "inserted";
    },
    async updateNoteKey(userId, revision, changes) {
      const answer = await client
        .from("note_keys")
        .update(changes)
        .eq("user_id", userId)
        .eq("revision", revision)
        .select();
      return (checked(answer).data ?? []).length > 0;
    },
  };
}
