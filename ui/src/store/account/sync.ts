// The cloud sync, one way: each action asks the model for the rows to write, awaits the cloud port,
// then applies what came back and writes the sync status line, which nothing else writes but the
// sign-in and sign-out. Full syncs run one at a time; a request meanwhile makes one more run, which
// reads the history and notes afresh when it starts.
import type { CloudSession, CloudWriteResult, NoteWrite, SyncTarget } from "../../cloud/cloud_port";
import { historyAfterDownload, mergeNotes } from "../../library/cloud_merge";
import type { NoteRow } from "../../library/cloud_rows";
import { noteDeletionRow, noteRowsOf, noteSyncRow, scanRowOf } from "../../library/cloud_rows";
import { noteHasContent } from "../../library/notes";
import type { ScanRecord } from "../../library/records";
import {
  deletedNoteSyncedText,
  noteDeleteFailedText,
  noteSyncedText,
  noteSyncFailedText,
  syncedText,
  syncStatusTexts,
} from "../../library/sync_status";
import type { SliceContext } from "../app_state";
import { oneAtATime } from "../one_at_a_time";
import type { AccountSliceFields, FullSyncSource, SyncActions } from "./state";

/** The status texts of one kind of note write. */
interface NoteWriteTexts {
  signIn: string;
  synced(time: string): string;
  failed(message: string): string;
}

export function syncActions(context: SliceContext<AccountSliceFields>): SyncActions {
  const { set, get, env } = context;
  const isoNow = () => env.now().toISOString();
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

  async function runFullSync(source: FullSyncSource) {
    const { session } = get().account;
    if (!session) {
      set({ syncStatus: "" });
      return;
    }
    const target = targetOf(session);
    const { notes, noteUpdatedAt } = get().notes;
    if (!(await env.cloud.isSignedIn(target))) {
      set({ syncStatus: "" });
      return;
    }
    // The whole history is read from the local data for the sync's duration only.
    let uploaded: ScanRecord[];
    try {
      uploaded = await get().library.wholeHistory();
    } catch (error) {
      env.logger.error("Sync failed:", error);
      set({ syncStatus: syncStatusTexts.paused });
      return;
    }
    set({ syncStatus: syncStatusTexts.syncing });
    const uploadTime = isoNow();
    const result = await env.cloud.fullSync({
      ...target,
      source,
      scanRows: uploaded.map((scan) => scanRowOf(scan, session.userId, uploadTime)),
      noteRows: noteRowsOf(notes, noteUpdatedAt, session.userId, uploadTime),
    });
    switch (result.status) {
      case "signed-out":
        set({ syncStatus: "" });
        break;
      case "failed":
        set({ syncStatus: syncStatusTexts.paused });
        break;
      case "synced":
        await applyDownload(uploaded, result.scanRows, result.noteRows);
        synced(syncedText);
        break;
    }
  }

  /** Lays what came down over the history and notes as they are now, and holds and stores the result. */
  async function applyDownload(uploaded: readonly ScanRecord[], scanRows: unknown[], noteRows: unknown[]) {
    await get().library.applySyncedHistory((current) => historyAfterDownload(uploaded, current, scanRows));
    const { notes, noteUpdatedAt } = get().notes;
    await get().notes.applySynced(mergeNotes(notes, noteUpdatedAt, noteRows, isoNow()));
  }

  const fullSyncs = oneAtATime(runFullSync);

  async function writeNote(
    key: string,
    kind: NoteWrite["kind"],
    rowFor: (userId: string) => NoteRow,
    texts: NoteWriteTexts,
  ) {
    if (!key) return false;
    const { session } = get().account;
    if (!session) {
      set({ syncStatus: texts.signIn });
      return false;
    }
    const result: CloudWriteResult = await env.cloud.writeNote({ kind, row: rowFor(session.userId) });
    switch (result.status) {
      case "synced":
        synced(texts.synced);
        return true;
      case "signed-out":
        set({ syncStatus: texts.signIn });
        return false;
      case "failed":
        set({ syncStatus: texts.failed(result.message) });
        return false;
    }
  }

  return {
    requestFullSync(source) {
      if (get().account.session) fullSyncs.request(source);
    },

    syncNote: (key, note, time) =>
      track(
        writeNote(key, "note", (userId) => noteSyncRow(userId, key, note, time), {
          signIn: syncStatusTexts.signInForNotes,
          synced: (now) => noteSyncedText(now, noteHasContent(note)),
          failed: noteSyncFailedText,
        }),
      ),

    syncNoteDeletion: (key, time) =>
      track(
        writeNote(key, "deletion", (userId) => noteDeletionRow(userId, key, time), {
          signIn: syncStatusTexts.signInForDeletedNotes,
          synced: deletedNoteSyncedText,
          failed: noteDeleteFailedText,
        }),
      ),

    deleteScanInCloud(scanId) {
      const { session } = get().account;
      if (!session || !scanId) return;
      void track(
        env.cloud.deleteScan({ ...targetOf(session), scanId, time: isoNow() }).then((result) => {
          switch (result.status) {
            case "synced":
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

    async whenCloudIdle() {
      await fullSyncs.whenIdle();
      while (pending.size > 0) await Promise.allSettled([...pending]);
      await fullSyncs.whenIdle();
    },
  };
}
