// The cloud port over the hosted backend, connected the first time an operation needs it. Without a
// usable project (or when connecting fails) every account operation fails with the text that says
// so, and every sync ends as signed out.

import type { WrappedAccountKey } from "../host";
import { errorMessage } from "../library/sync_status";
import { isRecord } from "../library/values";
import type { CloudBackend } from "./backend";
import type { CloudLogger, CloudNoteSealer, CloudPort } from "./cloud_port";
import { noProjectText, unusableNoteKeyText } from "./cloud_port";
import { runFullSync } from "./full_sync";
import { writeNoteChange } from "./note_write";
import { isSameUser } from "./same_user";
import { markScanDeleted } from "./scan_delete";

/** How long the sign-out waits for the backend before it gives up. */
export const signOutTimeoutMilliseconds = 5000;

export interface BackendPortOptions {
  /** The backend, made once; null when the build names no usable project. */
  connect(): Promise<CloudBackend | null>;
  /** Seals the notes for the cloud and opens the cloud's. */
  sealer: CloudNoteSealer;
  logger: CloudLogger;
  setTimeout(callback: () => void, milliseconds: number): unknown;
}

/** A wrapped key as the cloud stores it (its JSON text) read back; anything else is refused. */
function wrappedKeyOf(text: string): WrappedAccountKey {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new Error(unusableNoteKeyText);
  }
  if (!isRecord(parsed) || parsed.version !== 1) throw new Error(unusableNoteKeyText);
  return parsed as unknown as WrappedAccountKey;
}

const wrappedText = (key: WrappedAccountKey | null | undefined) =>
  key === undefined ? undefined : key === null ? null : JSON.stringify(key);

export function backendPort({ connect, sealer, logger, setTimeout }: BackendPortOptions): CloudPort {
  async function connected(): Promise<CloudBackend | null> {
    try {
      return await connect();
    } catch (error) {
      logger.error("Cloud connection unavailable:", errorMessage(error));
      return null;
    }
  }

  async function project(): Promise<CloudBackend> {
    const backend = await connected();
    if (!backend) throw new Error(noProjectText);
    return backend;
  }

  return {
    async restoreSession() {
      const backend = await connected();
      if (!backend) return { status: "no-project" };
      try {
        const session = await backend.currentSession();
        logger.log("Supabase session restored:", { found: session !== null });
        return { status: "restored", session };
      } catch (error) {
        logger.error("Supabase session check failed:", errorMessage(error));
        return { status: "failed" };
      }
    },
    async watchAccount(listener) {
      (await connected())?.watchSession(listener);
    },
    signUp: async (email, password) => (await project()).signUp(email, password),
    signIn: async (email, password) => (await project()).signIn(email, password),
    requestPasswordReset: async (email, redirectTo) =>
      (await project()).requestPasswordReset(email, redirectTo),
    updatePassword: async (password) => (await project()).updatePassword(password),
    async openRecoveryLink(link) {
      const backend = await project();
      return "code" in link
        ? backend.exchangeRecoveryCode(link.code)
        : backend.holdRecoverySession(link.session);
    },
    async forgetSession() {
      await (await connected())?.forgetSession();
    },
    async signOut() {
      const backend = await connected();
      if (!backend) return;
      const timeout = new Promise<never>((_, reject) => {
        setTimeout(() => reject(new Error("Sign out timed out.")), signOutTimeoutMilliseconds);
      });
      // The timer fires even after the request has answered; that late rejection is nobody's concern.
      timeout.catch(() => undefined);
      await Promise.race([backend.signOut(), timeout]);
    },
    async isSignedIn(target) {
      const backend = await connected();
      return backend !== null && (await isSameUser(backend, target));
    },
    async fullSync(request) {
      const backend = await connected();
      return backend ? runFullSync(backend, sealer, logger, request) : { status: "signed-out" };
    },
    async writeNote(upload) {
      const backend = await connected();
      return backend ? writeNoteChange(backend, sealer, logger, upload) : { status: "signed-out" };
    },
    async deleteScan(request) {
      const backend = await connected();
      return backend ? markScanDeleted(backend, logger, request) : { status: "signed-out" };
    },
    async readNoteKey() {
      const row = await (await project()).readNoteKey();
      if (!row) return null;
      return {
        passwordWrapped: wrappedKeyOf(row.password_wrapped),
        recoveryWrapped: row.recovery_wrapped ? wrappedKeyOf(row.recovery_wrapped) : null,
        revision: row.revision,
      };
    },
    async storeNoteKey(key) {
      const answer = await (await project()).insertNoteKey({
        password_wrapped: JSON.stringify(key.passwordWrapped),
        recovery_wrapped: wrappedText(key.recoveryWrapped) ?? null,
      });
      return answer === "inserted" ? "stored" : "exists";
    },
    async replaceNoteKey(userId, revision, changes) {
      const password = wrappedText(changes.passwordWrapped);
      const recovery = wrappedText(changes.recoveryWrapped);
      return (await project()).updateNoteKey(userId, revision, {
        ...(password ? { password_wrapped: password } : {}),
        ...(recovery !== undefined ? { recovery_wrapped: recovery } : {}),
      });
    },
  };
}
