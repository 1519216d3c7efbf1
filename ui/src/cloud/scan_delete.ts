// Marking one scan deleted in the cloud after the user deleted it here: its row stays as a
// tombstone, so that no other computer brings the scan back.
import type { ScanDeletion } from "../library/scan_sync_state";
import { errorMessage } from "../library/sync_status";
import type { CloudBackend } from "./backend";
import type { CloudLogger, CloudWriteResult, SyncTarget } from "./cloud_port";
import { countsAsSignedOut, isSameUser } from "./same_user";
import { uploadScanDeletions } from "./scan_upload";

export async function markScanDeleted(
  backend: CloudBackend,
  logger: CloudLogger,
  request: SyncTarget & ScanDeletion,
): Promise<CloudWriteResult> {
  if (!(await isSameUser(backend, request))) return { status: "signed-out" };
  try {
    const taken = await uploadScanDeletions(backend, [
      { id: request.id, baseRevision: request.baseRevision },
    ]);
    if (!taken.includes(request.id)) throw new Error(`The cloud did not take the deletion of ${request.id}.`);
    return { status: "synced" };
  } catch (error) {
    if (await countsAsSignedOut(backend, request, error)) {
      logger.log("Cloud scan delete skipped because the user signed out.", request.id);
      return { status: "signed-out" };
    }
    logger.error("Cloud scan delete failed:", errorMessage(error));
    return { status: "failed", message: errorMessage(error) };
  }
}
