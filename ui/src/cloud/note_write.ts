// Writing one note row when the user saves or deletes a note: the saved note, or the tombstone of
// a deleted one, for the user whom the backend holds at that moment. The local change is already
// made and stays either way.
import { errorMessage } from "../library/sync_status";
import type { CloudBackend } from "./backend";
import type { CloudLogger, CloudWriteResult, NoteWrite } from "./cloud_port";

export async function writeNoteRow(
  backend: CloudBackend,
  logger: CloudLogger,
  { kind, row }: NoteWrite,
): Promise<CloudWriteResult> {
  try {
    const userId = (await backend.currentSession())?.userId;
    if (!userId) return { status: "signed-out" };
    if (kind === "note") {
      logger.log("Syncing note to Supabase:", row.note_key);
      logger.log("Supabase note sync result:", {
        count: await backend.upsertNotes([{ ...row, user_id: userId }]),
      });
    } else {
      logger.log("Syncing note delete tombstone to Supabase:", row.note_key);
      await backend.upsertNotes([{ ...row, user_id: userId }]);
      logger.log("Supabase note delete tombstone saved:", row.note_key);
    }
    return { status: "synced" };
  } catch (error) {
    logger.error(kind === "note" ? "Note sync failed:" : "Note delete sync failed:", errorMessage(error));
    return { status: "failed", message: errorMessage(error) };
  }
}
