// The cloud sync, one way: each action asks the model for the changes to send, awaits the cloud
// port, then lays what came back over the data as it is now and writes the sync status line, which
// nothing else writes but the sign-in and sign-out. Full syncs run one at a time; a request
// meanwhile makes one more run, which reads the history and notes afresh when it starts. A change
// made here and on another computer is never settled here: both versions wait for the user.
import type { CloudSession, SyncTarget } from "../../cloud/cloud_port";
import { historyAfterMerge } from "../../library/cloud_merge";
import type { NoteOutcome, NotesWithSync } from "../../library/note_sync_state";
import {
  afterNoteOutcomes,
  mergeNoteDownload,
  notesToUpload,
  noteUploadOf,
  syncStateFor,
} from "../../library/note_sync_state";
import type { ScanRecord } from "../../library/records";
import type { ScanOutcome, ScanSyncState, ScanUpload } from "../../library/scan_sync_state";
import {
  afterScanDeletion,
  afterScanOutcomes,
  keepLocalScan,
  mergeScanDownload,
  scanDeletionsToUpload,
  scanSyncStateFor,
  scansToUpload,
  takeCloudScan,
  withScanDeleted,
} from "../../library/scan_sync_state";
import type { SyncTrouble } from "../../library/sync_status";
import {
  conflictsText,
  deletedNoteSyncedText,
  fullSyncText,
  noteDeleteFailedText,
  noteKeyMissingSyncText,
  noteSyncedText,
  noteSyncFailedText,
  syncedText,
  syncStatusTexts,
} from "../../library/sync_status";
import type { SliceContext } from "../app_state";
import { oneAtATime } from "../one_at_a_time";
import type { AccountSliceFields, FullSyncSource, NoteSyncAnswer, SyncActions } from "./state";

function refusals(outcomes: ReadonlyArray<NoteOutcome | ScanOutcome>): string[] {
  return outcomes.flatMap((outcome) => (outcome.outcome === "too-large" ? [outcome.message] : []));
}

export function syncActions(context: SliceContext<AccountSliceFields>): SyncActions {
  const { set, get, env } = context;
  const isoNow = () => env.now().toISOString();
  const account = () => get().account;
  const pending = new Set<Promise<unknown>>();

  function track<T>(work: Promise<T>): Promise<T> {
    pending.add(work);
    const forget = () => pending.delete(work);
    work.then(forget, forget);
    return work;
  }

  function targetOf(session: CloudSession): SyncTarget {
    return { session, isCurrent: () => get().account.session?.userId === session.userId };
  }

  /** A cloud operation went through: its time is held and stored, and the status line says so. */
  function synced(statusText: (time: string) => string) {
    const time = isoNow();
    set({ lastSyncAt: time, syncStatus: statusText(time) });
    void env.data.saveLastSyncAt(time).then(get().window.reportWrite);
  }

  function keepScanSync(scanSync: ScanSyncState) {
    set({ scanSync });
    void env.data.saveScanSyncState(scanSync).then(get().window.reportWrite);
    // A scan that waits for a choice is held whole, for the list of what differs.
    void get().library.holdNeededScans();
  }

  /** The notes as they are now, with their sync state for the user. */
  function notesNow(userId: string): NotesWithSync {
    const { notes, noteUpdatedAt, sync } = get().notes;
    return { notes, noteUpdatedAt, sync: syncStateFor(sync, userId) };
  }

  function hasNoteKey(userId: string): boolean {
    const { noteKey } = account();
    return noteKey.userId === userId && noteKey.status === "ready";
  }

  /**
   * Whether the account's key is here, asking the keyring unless it is known or being unlocked
   * (the unlock asks for a sync of its own once it is done).
   */
  async function noteKeyReady(userId: string): Promise<boolean> {
    const { noteKey } = account();
    if (noteKey.userId === userId && (noteKey.status === "ready" || noteKey.status === "unlocking"))
      return noteKey.status === "ready";
    const held = await env.keys.has(userId).catch(() => false);
    const now = account().noteKey;
    if (now.userId === userId && now.status === "unlocking") return false;
    set({ noteKey: { userId, status: held ? "ready" : "locked" } });
    return held;
  }

  /** How many changes wait for the user's choice. */
  function waitingChoices(): Pick<SyncTrouble, "noteConflicts" | "scanConflicts"> {
    return {
      noteConflicts: Object.keys(get().notes.sync.conflicts).length,
      scanConflicts: Object.keys(get().account.scanSync.conflicts).length,
    };
  }

  /**
   * Lays the scans' answers and download over the whole history as it is now, holds the result and
   * stores the scans that changed with the sync state.
   */
  async function applyScans(
    userId: string,
    uploads: readonly ScanUpload[],
    outcomes: ScanOutcome[],
    deleted: string[],
    rows: unknown[],
  ) {
    const after: { sync?: ScanSyncState } = {};
    await get().library.applySyncedHistory((current) => {
      let scanSync = afterScanOutcomes(scanSyncStateFor(get().account.scanSync, userId), uploads, outcomes);
      for (const id of deleted) scanSync = afterScanDeletion(scanSync, id);
      const merged = mergeScanDownload({ history: current.history, sync: scanSync }, rows);
      after.sync = merged.sync;
      return historyAfterMerge(current.history, merged.history, [current.activeScanId]);
    });
    if (after.sync) keepScanSync(after.sync);
  }

  async function runFullSync(source: FullSyncSource) {
    const { session } = get().account;
    if (!session) {
      set({ syncStatus: "" });
      return;
    }
    const { userId } = session;
    const target = targetOf(session);
    // Notes go to the cloud only sealed with the account's key; without it they wait here.
    const keyReady = await noteKeyReady(userId);
    if (!(await env.cloud.isSignedIn(target))) {
      set({ syncStatus: "" });
      return;
    }
    // The whole history is read from the local data for the sync's duration only.
    let history: ScanRecord[];
    try {
      history = await get().library.wholeHistory();
    } catch (error) {
      env.logger.error("Sync failed:", error);
      set({ syncStatus: syncStatusTexts.paused });
      return;
    }
    const scanSync = scanSyncStateFor(get().account.scanSync, userId);
    const scans = scansToUpload(history, scanSync, userId, isoNow());
    const scanDeletions = scanDeletionsToUpload(scanSync);
    const { notes, noteUpdatedAt, sync } = notesNow(userId);
    const noteUploads = keyReady ? notesToUpload(notes, noteUpdatedAt, sync) : [];
    set({ syncStatus: syncStatusTexts.syncing });
    const result = await env.cloud.fullSync({ ...target, source, scans, scanDeletions, notes: noteUploads });
    switch (result.status) {
      case "signed-out":
        set({ syncStatus: "" });
        return;
      case "failed":
        set({ syncStatus: syncStatusTexts.paused });
        return;
      case "synced": {
        try {
          await applyScans(userId, scans, result.scanOutcomes, result.deletedScans, result.scanRows);
        } catch (error) {
          env.logger.error("Sync failed:", error);
          set({ syncStatus: syncStatusTexts.paused });
          return;
        }
        const answered = afterNoteOutcomes(notesNow(userId), noteUploads, result.noteOutcomes);
        const merged = mergeNoteDownload(answered, result.noteCopies);
        await get().notes.applySynced(merged);
        if (merged.unreadable.length > 0)
          env.logger.warn("Cloud notes that do not open on this computer:", merged.unreadable);
        const trouble = {
          ...waitingChoices(),
          refusedNotes: refusals(result.noteOutcomes),
          refusedScans: refusals(result.scanOutcomes),
          notesLocked: account().noteKey.status === "locked",
        };
        synced((time) => fullSyncText(time, trouble));
        // Notes an earlier version left in the clear are sealed in their place at once.
        if (merged.resealing > 0) account().requestFullSync("sealing");
        return;
      }
    }
  }

  const fullSyncs = oneAtATime(runFullSync);

  /** The texts of the two kinds of note change. */
  const noteTexts = {
    save: { signIn: syncStatusTexts.signInForNotes, failed: noteSyncFailedText },
    delete: { signIn: syncStatusTexts.signInForDeletedNotes, failed: noteDeleteFailedText },
  };

  async function syncNote(key: string, change: "save" | "delete"): Promise<NoteSyncAnswer> {
    if (!key) return "local";
    const texts = noteTexts[change];
    const { session } = get().account;
    if (!session) {
      set({ syncStatus: texts.signIn });
      return "local";
    }
    if (!hasNoteKey(session.userId)) {
      set({ syncStatus: noteKeyMissingSyncText });
      return "local";
    }
    const before = notesNow(session.userId);
    if (key in before.sync.conflicts) {
      set({ syncStatus: conflictsText(waitingChoices().noteConflicts, waitingChoices().scanConflicts) });
      return "conflict";
    }
    const upload = noteUploadOf(key, before.notes, before.noteUpdatedAt, before.sync);
    const result = await env.cloud.writeNote(upload);
    if (result.status === "signed-out") {
      set({ syncStatus: texts.signIn });
      return "local";
    }
    if (result.status === "failed") {
      set({ syncStatus: texts.failed(result.message) });
      return "local";
    }
    const { outcome } = result;
    if (outcome.outcome === "too-large") {
      set({ syncStatus: texts.failed(outcome.message) });
      return "local";
    }
    await get().notes.applySynced(afterNoteOutcomes(notesNow(session.userId), [upload], [outcome]));
    if (outcome.outcome === "conflict") {
      const waiting = waitingChoices();
      set({ syncStatus: conflictsText(waiting.noteConflicts, waiting.scanConflicts) });
      return "conflict";
    }
    synced((time) =>
      change === "delete" ? deletedNoteSyncedText(time) : noteSyncedText(time, upload.text !== null),
    );
    return "synced";
  }

  return {
    requestFullSync(source) {
      if (get().account.session) fullSyncs.request(source);
    },

    syncNote: (key, change) => track(syncNote(key, change)),
    trackCloudWork: (work) => void track(work),

    deleteScanInCloud(scanId) {
      if (!scanId) return;
      const { session, scanSync } = get().account;
      keepScanSync(withScanDeleted(scanSync, scanId));
      if (!session) return;
      const { userId } = session;
      const baseRevision = scanSyncStateFor(scanSync, userId).records[scanId]?.revision ?? null;
      void track(
        env.cloud.deleteScan({ ...targetOf(session), id: scanId, baseRevision }).then((result) => {
          switch (result.status) {
            case "synced":
              keepScanSync(afterScanDeletion(scanSyncStateFor(get().account.scanSync, userId), scanId));
              synced(syncedText);
              break;
            case "signed-out":
              set({ syncStatus: "" });
              break;
            case "failed":
              set({ syncStatus: syncStatusTexts.scanDeleteFailed });
              break;
          }
        }),
      );
    },

    keepScanVersion(scanId) {
      const { scanSync } = get().account;
      if (!(scanId in scanSync.conflicts)) return;
      keepScanSync(keepLocalScan(scanSync, scanId));
      account().requestFullSync("conflict-choice");
    },

    async takeOtherScanVersion(scanId) {
      if (!(scanId in get().account.scanSync.conflicts)) return;
      const after: { sync?: ScanSyncState } = {};
      try {
        await get().library.applySyncedHistory(({ history, activeScanId }) => {
          const taken = takeCloudScan({ history, sync: get().account.scanSync }, scanId);
          after.sync = taken.sync;
          const stillActive = taken.history.some((scan) => scan.id === activeScanId);
          return {
            history: taken.history,
            activeScanId: stillActive ? activeScanId : (taken.history[0]?.id ?? ""),
          };
        });
      } catch (error) {
        env.logger.error("Could not read the scan history:", error);
        return;
      }
      if (after.sync) keepScanSync(after.sync);
    },

    async whenCloudIdle() {
      await fullSyncs.whenIdle();
      while (pending.size > 0) await Promise.allSettled([...pending]);
      await fullSyncs.whenIdle();
    },
  };
}
