// Writing one note change to the cloud when the user saves or deletes a note. Each answers whether
// the row reached the cloud; the local change is already made and stays either way.
import type { NoteRow } from "../library";
import {
  deletedNoteSyncedText,
  errorMessage,
  noteConflictTarget,
  noteDeleteFailedText,
  noteDeletionRow,
  noteHasContent,
  noteSyncedText,
  noteSyncFailedText,
  noteSyncRow,
  syncStatusTexts,
} from "../library";
import type { SyncContext } from "./sync_context";

/** The signed-in user's id as the backend client holds it now; none when the window is signed out. */
async function signedInUserId(context: SyncContext): Promise<string | null> {
  if (!context.local.session()) return null;
  const { data, error } = await context.client.auth.getSession();
  if (error) throw error;
  return data.session?.user?.id ?? null;
}

async function upsertNoteRow(context: SyncContext, row: NoteRow): Promise<number> {
  const { data, error } = await context.client
    .from("notes")
    .upsert([row], { onConflict: noteConflictTarget })
    .select("note_key");
  if (error) throw error;
  return data?.length ?? 0;
}

/** Sends one saved note; a note without content goes up as a deletion. */
export async function syncNoteToCloud(
  context: SyncContext,
  key: string,
  note: unknown,
  time: string,
): Promise<boolean> {
  const { local, logger } = context;
  if (!key) return false;
  try {
    const userId = await signedInUserId(context);
    if (!userId) {
      local.setSyncStatus(syncStatusTexts.signInForNotes);
      return false;
    }
    logger.log("Syncing note to Supabase:", key);
    const written = await upsertNoteRow(context, noteSyncRow(userId, key, note, time));
    logger.log("Supabase note sync result:", { count: written });
    const now = context.now();
    local.writeLastSyncAt(now);
    local.setSyncStatus(noteSyncedText(now, noteHasContent(note)));
    return true;
  } catch (error) {
    logger.error("Note sync failed:", errorMessage(error));
    local.setSyncStatus(noteSyncFailedText(error));
    return false;
  }
}

/** Sends the tombstone of a note deleted at `time`. */
export async function syncNoteDeletionToCloud(
  context: SyncContext,
  key: string,
  time: string,
): Promise<boolean> {
  const { local, logger } = context;
  if (!key) return false;
  try {
    const userId = await signedInUserId(context);
    if (!userId) {
      local.setSyncStatus(syncStatusTexts.signInForDeletedNotes);
      return false;
    }
    logger.log("Syncing note delete tombstone to Supabase:", key);
    await upsertNoteRow(context, noteDeletionRow(userId, key, time));
    logger.log("Supabase note delete tombstone saved:", key);
    const now = context.now();
    local.writeLastSyncAt(now);
    local.setSyncStatus(deletedNoteSyncedText(now));
    return true;
  } catch (error) {
    logger.error("Note delete sync failed:", errorMessage(error));
    local.setSyncStatus(noteDeleteFailedText(error));
    return false;
  }
}
