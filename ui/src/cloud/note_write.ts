// Writing one note change when the user saves or deletes a note (or keeps their version over
// another computer's): the sealed note, or the deletion, for the user whom the backend holds at that
// moment. The local change is already made and stays whatever the cloud answers.
import type { NoteUpload } from "../library/note_sync_state";
import { errorMessage } from "../library/sync_status";
import type { CloudBackend } from "./backend";
import type { CloudLogger, CloudNoteSealer, NoteWriteResult } from "./cloud_port";
import { uploadNotes } from "./note_upload";

export async function writeNoteChange(
  backend: CloudBackend,
  sealer: CloudNoteSealer,
  logger: CloudLogger,
  upload: NoteUpload,
): Promise<NoteWriteResult> {
  const deletion = upload.text === null;
  try {
    const userId = (await backend.currentSession())?.userId;
    if (!userId) return { status: "signed-out" };
    logger.log(
      deletion ? "Syncing note delete tombstone to Supabase:" : "Syncing note to Supabase:",
      upload.key,
    );
    const [outcome] = await uploadNotes(backend, sealer, userId, [upload]);
    if (!outcome) throw new Error(`The cloud gave no answer for the note ${upload.key}.`);
    if (deletion)
      logger.log("Supabase note delete tombstone saved:", { key: upload.key, outcome: outcome.outcome });
    else logger.log("Supabase note sync result:", { key: upload.key, outcome: outcome.outcome });
    return { status: "answered", outcome };
  } catch (error) {
    logger.error(deletion ? "Note delete sync failed:" : "Note sync failed:", errorMessage(error));
    return { status: "failed", message: errorMessage(error) };
  }
}
