// Marking one scan deleted in the cloud after the user deleted it here: its row stays as a
// tombstone, so that no other computer brings the scan back.
import { errorMessage, syncedText, syncStatusTexts } from "../library";
import type { CloudSession } from "./cloud_client";
import { countsAsSignedOut, isSameUser } from "./same_user";
import type { SyncContext } from "./sync_context";

export async function deleteScanInCloud(
  context: SyncContext,
  session: CloudSession | null,
  scanId: string,
): Promise<void> {
  const { client, local, logger } = context;
  if (!session?.userId || !scanId) return;
  if (!(await isSameUser(context, session))) {
    local.setSyncStatus("");
    return;
  }
  try {
    const time = context.now();
    const { error } = await client
      .from("scans")
      .update({ deleted_at: time, updated_at: time })
      .eq("user_id", session.userId)
      .eq("local_scan_id", scanId);
    if (error) throw error;
    const now = context.now();
    local.writeLastSyncAt(now);
    local.setSyncStatus(syncedText(now));
  } catch (error) {
    if (await countsAsSignedOut(context, session, error)) {
      logger.log("Cloud scan delete skipped because the user signed out.", scanId);
      local.setSyncStatus("");
      return;
    }
    logger.error("Cloud scan delete failed:", errorMessage(error));
    local.setSyncStatus(syncStatusTexts.scanDeleteFailed);
  }
}
