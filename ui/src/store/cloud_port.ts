// The store's way to the cloud sync. The window's form connects the backend client on first use and
// runs full syncs one at a time; without a configured project every operation acts as signed out.
import type { CloudClient, CloudSession } from "../cloud/cloud_client";
import { type FullSyncOptions, runFullSync } from "../cloud/full_sync";
import { syncNoteDeletionToCloud, syncNoteToCloud } from "../cloud/note_sync";
import { oneAtATime } from "../cloud/one_at_a_time";
import { deleteScanInCloud } from "../cloud/scan_delete";
import type { LocalData, SyncContext, SyncLogger } from "../cloud/sync_context";
import { syncStatusTexts } from "../library";

export type { FullSyncOptions, FullSyncSource } from "../cloud/full_sync";

export interface CloudPort {
  /** Starts a full sync in the background for `session` (the window's session when absent). */
  startFullSync(options: FullSyncOptions, session?: CloudSession | null): void;
  /** Writes one note row; answers whether it reached the cloud. */
  syncNote(key: string, note: unknown, time: string): Promise<boolean>;
  /** Writes one note deletion; answers whether it reached the cloud. */
  syncNoteDeletion(key: string, time: string): Promise<boolean>;
  /** Marks one scan as deleted in the cloud, in the background. */
  startScanDeletion(scanId: string): void;
  /** Resolves once no cloud operation started here is under way. */
  whenIdle(): Promise<void>;
}

/** Resolves the backend client, made once; null when no project is configured. */
export type CloudConnector = () => Promise<CloudClient | null>;

export interface CloudPortOptions {
  connect: CloudConnector;
  local: LocalData;
  logger: SyncLogger;
  now(): string;
}

interface FullSyncRequest {
  session: CloudSession | null;
  options: FullSyncOptions;
}

export function cloudSyncPort({ connect, local, logger, now }: CloudPortOptions): CloudPort {
  const pending = new Set<Promise<unknown>>();

  function track<T>(work: Promise<T>): Promise<T> {
    pending.add(work);
    const forget = () => pending.delete(work);
    work.then(forget, forget);
    return work;
  }

  async function contextOf(): Promise<SyncContext | null> {
    try {
      const client = await connect();
      return client ? { client, local, logger, now } : null;
    } catch (error) {
      logger.error("Cloud connection unavailable:", error instanceof Error ? error.message : String(error));
      return null;
    }
  }

  const fullSyncs = oneAtATime(async ({ session, options }: FullSyncRequest) => {
    const context = await contextOf();
    if (context) await runFullSync(context, session, options);
  });

  return {
    startFullSync(options, session = local.session()) {
      // A run that waits for the one under way reads the history and notes afresh when it starts.
      const { scanHistory: _history, notes: _notes, noteUpdatedAt: _times, ...latest } = options;
      fullSyncs.request({ session, options: fullSyncs.isBusy() ? latest : options });
    },
    syncNote: (key, note, time) =>
      track(
        contextOf().then((context) => {
          if (context) return syncNoteToCloud(context, key, note, time);
          local.setSyncStatus(syncStatusTexts.signInForNotes);
          return false;
        }),
      ),
    syncNoteDeletion: (key, time) =>
      track(
        contextOf().then((context) => {
          if (context) return syncNoteDeletionToCloud(context, key, time);
          local.setSyncStatus(syncStatusTexts.signInForDeletedNotes);
          return false;
        }),
      ),
    startScanDeletion(scanId) {
      const session = local.session();
      void track(
        contextOf().then((context) => (context ? deleteScanInCloud(context, session, scanId) : undefined)),
      );
    },
    async whenIdle() {
      await fullSyncs.whenIdle();
      while (pending.size > 0) await Promise.allSettled([...pending]);
      await fullSyncs.whenIdle();
    },
  };
}
