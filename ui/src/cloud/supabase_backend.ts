// The hosted backend through its own client library: accounts and the two tables, reached with the
// project's address and publishable key. The client keeps its session in the storage it is given,
// restores it at start and refreshes the access token by itself. The library is large and nothing
// on the first screen needs it, so the page loads this module, and the library with it, only when
// it connects.
import { createClient, type Session, type SupabaseClient } from "@supabase/supabase-js";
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
      // A recovery link that opens the page hands it the session in the address.
      detectSessionInUrl: true,
      flowType: "implicit",
      ...(options.storage ? { storage: options.storage } : {}),
    },
    global: options.fetch ? { fetch: options.fetch } : {},
  });
}

export function supabaseBackend(client: SupabaseClient): CloudBackend {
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
    async signOut() {
      checked(await client.auth.signOut());
    },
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
