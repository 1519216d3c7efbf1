// Writing one note row when the user saves or deletes a note: the saved note, or the tombstone of
// a deleted one, for the user whom the backend holds at that moment. The local change is already
// made and stays either way.
import { errorMessage } from "../library/sync_status";
import type { CloudBackend } from "./backend";
import type { CloudLogger, CloudWriteResult, NoteWrite } from "./cloud_port";

/** The log lines of each kind of write. */
const labels = {
  note: { writing: "Syncing note to Supabase:", failed: "Note sync failed:" },
  deletion: { writing: "Syncing note delete tombstone to Supabase:", failed: "Note delete sync failed:" },
};

export async function writeNoteRow(
  backend: CloudBackend,
  logger: CloudLogger,
  { kind, row }: NoteWrite,
): Promise<CloudWriteResult> {
  const { writing, failed } = labels[kind];
  try {
    const userId = (await backend.currentSession())?.userId;
    if (!userId) return { status: "signed-out" };
    logger.log(writing, row.note_key);
    const count = await backend.upsertNotes([{ ...row, user_id: userId }]);
    if (kind === "note") logger.log("Supabase note sync result:", { count });
    else logger.log("Supabase note delete tombstone saved:", row.note_key);
    return { status: "synced" };
  } catch (error) {
    logger.error(failed, errorMessage(error));
    return { status: "failed", message: errorMessage(error) };
  }
}
