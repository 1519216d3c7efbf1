// The full sync: upload every local scan and note, download everything of the user, and merge it
// into the local history and notes. Same-user checks between the steps stop it quietly when the
// user signs out meanwhile; a failed step leaves the local data as it was.
import type { NotesMap, NoteTimes, ScanRecord } from "../library";
import {
  errorMessage,
  historyAfterMerge,
  mergeNotes,
  mergeScans,
  normalizeScan,
  noteConflictTarget,
  noteRowsOf,
  scanConflictTarget,
  scanRowOf,
  syncedText,
  syncStatusTexts,
} from "../library";
import type { CloudSession } from "./cloud_client";
import { countsAsSignedOut, isSameUser } from "./same_user";
import type { SyncContext } from "./sync_context";

export type FullSyncSource =
  "signin" | "signup" | "auth-state-change" | "scan-complete" | "vendor-edit" | "vendor-reset";

export interface FullSyncOptions {
  source?: FullSyncSource;
  /** The history to upload; the window's current history when absent. */
  scanHistory?: readonly unknown[];
  /** The scan to keep active after the merge, when the merged history holds it. */
  activeScanId?: string;
  notes?: NotesMap;
  noteUpdatedAt?: NoteTimes;
}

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

async function uploadScans(context: SyncContext, userId: string, scans: readonly ScanRecord[]) {
  const { client, logger } = context;
  if (scans.length === 0) {
    logger.log("No local scans to upload.");
    return;
  }
  const now = context.now();
  const rows = scans.map((scan) => scanRowOf(scan, userId, now));
  logger.log("Uploading scans to Supabase:", {
    count: rows.length,
    ids: rows.map((row) => row.local_scan_id),
  });
  const { data, error } = await client
    .from("scans")
    .upsert(rows, { onConflict: scanConflictTarget })
    .select("local_scan_id");
  if (error) {
    logger.error("Supabase scan upload error:", errorMessage(error));
    throw new StepFailed(`Scan upload failed: ${errorMessage(error)}`, error);
  }
  logger.log("Supabase scan upload result:", { count: data?.length ?? 0 });
}

async function uploadNotes(context: SyncContext, userId: string, notes: NotesMap, times: NoteTimes) {
  const { client, logger } = context;
  const rows = noteRowsOf(notes, times, userId, context.now());
  if (rows.length === 0) {
    logger.log("No local notes to upload.");
    return;
  }
  logger.log("Uploading notes to Supabase:", { count: rows.length, keys: rows.map((row) => row.note_key) });
  const { data, error } = await client
    .from("notes")
    .upsert(rows, { onConflict: noteConflictTarget })
    .select("note_key");
  if (error) {
    logger.error("Supabase notes upload error:", errorMessage(error));
    throw new StepFailed(`Notes upload failed: ${errorMessage(error)}`, error);
  }
  logger.log("Supabase notes upload result:", { count: data?.length ?? 0 });
}

/** Both downloads at once; a failure that is no sign-out gives two empty downloads. */
async function download(context: SyncContext, session: CloudSession) {
  const { client, logger } = context;
  const [scans, notes] = await Promise.all([
    client.from("scans").select("*").order("scanned_at", { ascending: false }),
    client.from("notes").select("*"),
  ]);
  const error = scans.error ?? notes.error;
  if (!error) return { scanRows: scans.data ?? [], noteRows: notes.data ?? [] };
  if (await countsAsSignedOut(context, session, error)) {
    logger.log("Cloud download skipped because the user signed out.");
    throw new SignedOutMeanwhile();
  }
  logger.error("Cloud download failed:", errorMessage(error));
  return { scanRows: [], noteRows: [] };
}

/**
 * Runs one full sync for `session`. The merge is laid over the history and notes as they are when
 * it is written, so that a scan, a note or a deletion made while the sync ran is kept.
 */
export async function runFullSync(
  context: SyncContext,
  session: CloudSession | null,
  options: FullSyncOptions = {},
): Promise<void> {
  const { local, logger } = context;
  if (!session?.userId) {
    local.setSyncStatus("");
    return;
  }
  const scans = options.scanHistory ? options.scanHistory.map(normalizeScan) : local.history();
  const notes = options.notes ?? local.notes();
  const noteTimes = options.noteUpdatedAt ?? local.noteUpdatedAt();
  const activeAtStart = local.activeScanId();

  const ensureSameUser = async () => {
    if (!(await isSameUser(context, session))) throw new SignedOutMeanwhile();
  };

  try {
    await ensureSameUser();
  } catch {
    local.setSyncStatus("");
    return;
  }
  local.setSyncStatus(syncStatusTexts.syncing);
  logger.log("Starting Rackward cloud sync", {
    source: options.source ?? "unknown",
    userId: session.userId,
    localScanCount: scans.length,
    localNoteCount: Object.keys(notes).length,
  });

  try {
    await ensureSameUser();
    await uploadScans(context, session.userId, scans);
    await ensureSameUser();
    await uploadNotes(context, session.userId, notes, noteTimes);
    await ensureSameUser();
    const { scanRows, noteRows } = await download(context, session);
    await ensureSameUser();

    const currentHistory = local.history();
    const currentIds = new Set(currentHistory.map((scan) => scan.id));
    const deletedHere = new Set(scans.map((scan) => scan.id).filter((id) => !currentIds.has(id)));
    const merged = mergeScans(currentHistory, scanRows, { deletedHere });
    const currentActive = local.activeScanId();
    // A scan chosen (or made) while the sync ran is the user's latest choice.
    const chosenMeanwhile = currentActive !== activeAtStart ? currentActive : "";
    const after = historyAfterMerge(currentHistory, merged, [
      chosenMeanwhile,
      options.activeScanId ?? "",
      local.storedActiveScanId(),
      currentActive,
    ]);
    if (after.history) local.writeHistory(after.history, after.activeScanId);

    const mergedNotes = mergeNotes(local.notes(), local.noteUpdatedAt(), noteRows, context.now());
    await local.writeNotes(mergedNotes.notes, mergedNotes.noteUpdatedAt);

    const now = context.now();
    local.writeLastSyncAt(now);
    local.setSyncStatus(syncedText(now));
  } catch (error) {
    if (error instanceof SignedOutMeanwhile) {
      local.setSyncStatus("");
      return;
    }
    const cause = error instanceof StepFailed ? error.cause : error;
    if (await countsAsSignedOut(context, session, cause)) {
      logger.log("Cloud sync stopped because the user signed out.", errorMessage(error));
      local.setSyncStatus("");
      return;
    }
    logger.error("Sync failed:", errorMessage(error));
    local.setSyncStatus(syncStatusTexts.paused);
  }
}
