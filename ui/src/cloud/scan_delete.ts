// Marking one scan deleted in the cloud after the user deleted it here: its row stays as a
// tombstone, so that no other computer brings the scan back.
import { errorMessage } from "../library/sync_status";
import type { CloudBackend } from "./backend";
import type { CloudLogger, CloudWriteResult, SyncTarget } from "./cloud_port";
import { countsAsSignedOut, isSameUser } from "./same_user";

export async function markScanDeleted(
  backend: CloudBackend,
  logger: CloudLogger,
  request: SyncTarget & { scanId: string; time: string },
): Promise<CloudWriteResult> {
  if (!(await isSameUser(backend, request))) return { status: "signed-out" };
  try {
    await backend.markScanDeleted(request.session.userId, request.scanId, request.time);
    return { status: "synced" };
  } catch (error) {
    if (await countsAsSignedOut(backend, request, error)) {
      logger.log("Cloud scan delete skipped because the user signed out.", request.scanId);
      return { status: "signed-out" };
    }
    logger.error("Cloud scan delete failed:", errorMessage(error));
    return { status: "failed", message: errorMessage(error) };
  }
}
