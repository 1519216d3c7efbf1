// The full sync at the backend: send the scans and notes changed here and the scans deleted here,
// then download every row of the user, the notes opened. Same-user checks between the steps stop it
// quietly when the user signs out meanwhile; the caller lays what comes back over the local data.
import type { CloudNoteCopy, NoteOutcome, NoteUpload } from "../library/note_sync_state";
import type { ScanDeletion, ScanOutcome, ScanUpload } from "../library/scan_sync_state";
import { errorMessage } from "../library/sync_status";
import type { CloudBackend } from "./backend";
import type { CloudLogger, CloudNoteSealer, FullSyncRequest, FullSyncResult, SyncTarget } from "./cloud_port";
import { openNoteRows, uploadNotes } from "./note_upload";
import { countsAsSignedOut, isSameUser } from "./same_user";
import { uploadScanDeletions, uploadScans } from "./scan_upload";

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

const countOf = (outcomes: ReadonlyArray<{ outcome: string }>, kind: string) =>
  outcomes.filter((outcome) => outcome.outcome === kind).length;

async function sendScans(
  backend: CloudBackend,
  logger: CloudLogger,
  uploads: ScanUpload[],
  deletions: ScanDeletion[],
): Promise<{ outcomes: ScanOutcome[]; deleted: string[] }> {
  if (uploads.length === 0 && deletions.length === 0) {
    logger.log("No local scans to upload.");
    return { outcomes: [], deleted: [] };
  }
  logger.log("Uploading scans to Supabase:", {
    count: uploads.length,
    ids: uploads.map((upload) => upload.row.local_scan_id),
    deletions: deletions.map((deletion) => deletion.id),
  });
  try {
    const outcomes = await uploadScans(backend, uploads);
    const deleted = await uploadScanDeletions(backend, deletions);
    logger.log("Supabase scan upload result:", {
      count: countOf(outcomes, "saved"),
      conflicts: countOf(outcomes, "conflict"),
      deleted: deleted.length,
    });
    return { outcomes, deleted };
  } catch (error) {
    logger.error("Supabase scan upload error:", errorMessage(error));
    throw new StepFailed(`Scan upload failed: ${errorMessage(error)}`, error);
  }
}

async function sendNotes(
  backend: CloudBackend,
  sealer: CloudNoteSealer,
  logger: CloudLogger,
  userId: string,
  uploads: NoteUpload[],
): Promise<NoteOutcome[]> {
  if (uploads.length === 0) {
    logger.log("No local notes to upload.");
    return [];
  }
  logger.log("Uploading notes to Supabase:", {
    count: uploads.length,
    keys: uploads.map((upload) => upload.key),
  });
  try {
    const outcomes = await uploadNotes(backend, sealer, userId, uploads);
    logger.log("Supabase notes upload result:", {
      count: countOf(outcomes, "saved"),
      conflicts: countOf(outcomes, "conflict"),
    });
    return outcomes;
  } catch (error) {
    logger.error("Supabase notes upload error:", errorMessage(error));
    throw new StepFailed(`Notes upload failed: ${errorMessage(error)}`, error);
  }
}

/** Both downloads at once; a failure that is no sign-out gives two empty downloads. */
async function download(
  backend: CloudBackend,
  sealer: CloudNoteSealer,
  logger: CloudLogger,
  target: SyncTarget,
): Promise<{ scanRows: unknown[]; noteCopies: CloudNoteCopy[] }> {
  try {
    const [scanRows, noteRows] = await Promise.all([backend.downloadScans(), backend.downloadNotes()]);
    return { scanRows, noteCopies: await openNoteRows(sealer, target.session.userId, noteRows) };
  } catch (error) {
    if (await countsAsSignedOut(backend, target, error)) {
      logger.log("Cloud download skipped because the user signed out.");
      throw new SignedOutMeanwhile();
    }
    logger.error("Cloud download failed:", errorMessage(error));
    return { scanRows: [], noteCopies: [] };
  }
}

export async function runFullSync(
  backend: CloudBackend,
  sealer: CloudNoteSealer,
  logger: CloudLogger,
  request: FullSyncRequest,
): Promise<FullSyncResult> {
  logger.log("Starting Rackward cloud sync", {
    source: request.source,
    userId: request.session.userId,
    localScanCount: request.scans.length,
    localNoteCount: request.notes.length,
  });
  const ensureSameUser = async () => {
    if (!(await isSameUser(backend, request))) throw new SignedOutMeanwhile();
  };
  try {
    await ensureSameUser();
    const scans = await sendScans(backend, logger, request.scans, request.scanDeletions);
    await ensureSameUser();
    const noteOutcomes = await sendNotes(backend, sealer, logger, request.session.userId, request.notes);
    await ensureSameUser();
    const rows = await download(backend, sealer, logger, request);
    await ensureSameUser();
    return {
      status: "synced",
      scanOutcomes: scans.outcomes,
      deletedScans: scans.deleted,
      noteOutcomes,
      ...rows,
    };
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
