// Writing one note row when the user saves or deletes a note: the saved note, or the tombstone of
// a deleted one. The local change is already made and stays either way.
import type { NoteRow } from "../library/cloud_rows";
import { errorMessage } from "../library/sync_status";
import type { CloudBackend } from "./backend";
import type { CloudLogger, CloudWriteResult, SyncTarget } from "./cloud_port";
import { isSameUser } from "./same_user";

export async function writeNoteRow(
  backend: CloudBackend,
  logger: CloudLogger,
  request: SyncTarget & { row: NoteRow },
): Promise<CloudWriteResult> {
  try {
    if (!(await isSameUser(backend, request))) return { status: "signed-out" };
    logger.log("Syncing note to Supabase:", request.row.note_key);
    logger.log("Supabase note sync result:", { count: await backend.upsertNotes([request.row]) });
    return { status: "synced" };
  } catch (error) {
    logger.error("Note sync failed:", errorMessage(error));
    return { status: "failed", message: errorMessage(error) };
  }
}
