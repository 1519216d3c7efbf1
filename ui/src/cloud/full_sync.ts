// The full sync at the backend: upload the rows of every local scan and note, then download every
// row of the user. Same-user checks between the steps stop it quietly when the user signs out
// meanwhile; the caller merges what comes down.
import type { NoteRow, ScanRow } from "../library/cloud_rows";
import { errorMessage } from "../library/sync_status";
import type { CloudBackend } from "./backend";
import type { CloudLogger, FullSyncRequest, FullSyncResult, SyncTarget } from "./cloud_port";
import { countsAsSignedOut, isSameUser } from "./same_user";

/** Ends the sync quietly: the user is no longer the one it started for. */
class SignedOutMeanwhile extends Error {}

/** A failure of one step, with the text the sync fails with. */
class StepFailed extends Error {
  constructor(
    message: string,
    readonly cause: unknown,
  ) {
    super(message);
  }
}

async function uploadScans(backend: CloudBackend, logger: CloudLogger, rows: ScanRow[]) {
  if (rows.length === 0) {
    logger.log("No local scans to upload.");
    return;
  }
  logger.log("Uploading scans to Supabase:", {
    count: rows.length,
    ids: rows.map((row) => row.local_scan_id),
  });
  try {
    logger.log("Supabase scan upload result:", { count: await backend.upsertScans(rows) });
  } catch (error) {
    logger.error("Supabase scan upload error:", errorMessage(error));
    throw new StepFailed(`Scan upload failed: ${errorMessage(error)}`, error);
  }
}

async function uploadNotes(backend: CloudBackend, logger: CloudLogger, rows: NoteRow[]) {
  if (rows.length === 0) {
    logger.log("No local notes to upload.");
    return;
  }
  logger.log("Uploading notes to Supabase:", { count: rows.length, keys: rows.map((row) => row.note_key) });
  try {
    logger.log("Supabase notes upload result:", { count: await backend.upsertNotes(rows) });
  } catch (error) {
    logger.error("Supabase notes upload error:", errorMessage(error));
    throw new StepFailed(`Notes upload failed: ${errorMessage(error)}`, error);
  }
}

/** Both downloads at once; a failure that is no sign-out gives two empty downloads. */
async function download(backend: CloudBackend, logger: CloudLogger, target: SyncTarget) {
  try {
    const [scanRows, noteRows] = await Promise.all([backend.downloadScans(), backend.downloadNotes()]);
    return { scanRows, noteRows };
  } catch (error) {
    if (await countsAsSignedOut(backend, target, error)) {
      logger.log("Cloud download skipped because the user signed out.");
      throw new SignedOutMeanwhile();
    }
    logger.error("Cloud download failed:", errorMessage(error));
    return { scanRows: [], noteRows: [] };
  }
}

export async function runFullSync(
  backend: CloudBackend,
  logger: CloudLogger,
  request: FullSyncRequest,
): Promise<FullSyncResult> {
  logger.log("Starting Rackward cloud sync", {
    source: request.source,
    userId: request.session.userId,
    localScanCount: request.scanRows.length,
    localNoteCount: request.noteRows.length,
  });
  const ensureSameUser = async () => {
    if (!(await isSameUser(backend, request))) throw new SignedOutMeanwhile();
  };
  try {
    await ensureSameUser();
    await uploadScans(backend, logger, request.scanRows);
    await ensureSameUser();
    await uploadNotes(backend, logger, request.noteRows);
    await ensureSameUser();
    const rows = await download(backend, logger, request);
    await ensureSameUser();
    return { status: "synced", ...rows };
  } catch (error) {
    if (error instanceof SignedOutMeanwhile) return { status: "signed-out" };
    const cause = error instanceof StepFailed ? error.cause : error;
    if (await countsAsSignedOut(backend, request, cause)) {
      logger.log("Cloud sync stopped because the user signed out.", errorMessage(error));
      return { status: "signed-out" };
    }
    logger.error("Sync failed:", errorMessage(error));
    return { status: "failed", message: errorMessage(error) };
  }
}
