// The rackward: links that the window hands to the page (the password reset coming back from the
// maker's site), in the form in which the window sends them.
import { isRecord } from "./values";

/** The session a password-recovery link carries, as the auth server names its parts. */
export interface RecoverySession {
  access_token: string;
  refresh_token: string;
  token_type: "bearer";
  expires_in?: number;
  expires_at?: number;
}

/** The auth server's refusal of a recovery link (for example an expired one). */
export interface RecoveryFailure {
  error: string;
  code: string;
  description: string;
}

/**
 * A rackward: link the desktop opened (the password reset coming back from the maker's site), as
 * the window read it: a one-time code to exchange for the recovery session, the recovery session
 * itself, or the auth server's refusal.
 */
export type OpenedLink =
  | { action: "reset-password"; code: string }
  | { action: "reset-password"; session: RecoverySession }
  | { action: "reset-password"; failure: RecoveryFailure };

/** Whether an event's detail has the form of an OpenedLink; the window sends no other. */
export function isOpenedLink(detail: unknown): detail is OpenedLink {
  if (!isRecord(detail) || detail.action !== "reset-password") return false;
  if (typeof detail.code === "string") return true;
  const { session, failure } = detail;
  if (isRecord(session)) {
    return typeof session.access_token === "string" && typeof session.refresh_token === "string";
  }
  return isRecord(failure) && typeof failure.error === "string" && typeof failure.code === "string";
}
