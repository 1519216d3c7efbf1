// The checks that keep a cloud operation from acting for a user who has signed out meanwhile.
import { messageSaysSignedOut } from "../library";
import type { CloudSession } from "./cloud_client";
import type { SyncContext } from "./sync_context";

/**
 * Whether the operation may go on for `session`: the window still holds that user's session, and
 * the backend client, asked afresh, holds a session of the same user. A failure to ask counts as no.
 */
export async function isSameUser(context: SyncContext, session: CloudSession): Promise<boolean> {
  if (!session.userId || context.local.session()?.userId !== session.userId) return false;
  try {
    const { data, error } = await context.client.auth.getSession();
    if (error) return false;
    return data.session?.user?.id === session.userId && context.local.session()?.userId === session.userId;
  } catch {
    return false;
  }
}

/** Whether an error means that the user signed out: the same-user check fails, or the message says so. */
export async function countsAsSignedOut(
  context: SyncContext,
  session: CloudSession,
  error: unknown,
): Promise<boolean> {
  if (!(await isSameUser(context, session))) return true;
  return messageSaysSignedOut(error);
}
