// The checks that keep a cloud operation from acting for a user who has signed out meanwhile.
import { messageSaysSignedOut } from "../library/sync_status";
import type { CloudBackend } from "./backend";
import type { SyncTarget } from "./cloud_port";

/**
 * Whether the operation may go on for its target: the window still holds the target's session,
 * and the backend, asked afresh, holds a session of the same user. A failure to ask counts as no.
 */
export async function isSameUser(backend: CloudBackend, target: SyncTarget): Promise<boolean> {
  const { userId } = target.session;
  if (!userId || !target.isCurrent()) return false;
  try {
    const session = await backend.currentSession();
    return session?.userId === userId && target.isCurrent();
  } catch {
    return false;
  }
}

/** Whether an error means that the user signed out: the same-user check fails, or the message says so. */
export async function countsAsSignedOut(
  backend: CloudBackend,
  target: SyncTarget,
  error: unknown,
): Promise<boolean> {
  if (!(await isSameUser(backend, target))) return true;
  return messageSaysSignedOut(error);
}
