// The account operations of the hosted backend that the account dialog, the sign-out and the
// session watcher use. Each answers with its result or throws the backend's error as it stands.
import type { AuthChangeEvent } from "@supabase/supabase-js";
import type { CloudClient, CloudSession } from "./cloud_client";
import { cloudSessionOf } from "./cloud_client";

/** The session an operation ended with: none when the address must be confirmed first. */
export interface AccountAnswer {
  session: CloudSession | null;
}

export async function signUp(client: CloudClient, email: string, password: string): Promise<AccountAnswer> {
  const { data, error } = await client.auth.signUp({ email, password });
  if (error) throw error;
  return { session: cloudSessionOf(data.session) };
}

export async function signIn(client: CloudClient, email: string, password: string): Promise<AccountAnswer> {
  const { data, error } = await client.auth.signInWithPassword({ email, password });
  if (error) throw error;
  return { session: cloudSessionOf(data.session) };
}

/** Asks for a password reset mail whose link leads to `redirectTo`. */
export async function requestPasswordReset(
  client: CloudClient,
  email: string,
  redirectTo: string,
): Promise<void> {
  const { error } = await client.auth.resetPasswordForEmail(email, { redirectTo });
  if (error) throw error;
}

/** Sets a new password for the signed-in user. */
export async function updatePassword(client: CloudClient, password: string): Promise<void> {
  const { error } = await client.auth.updateUser({ password });
  if (error) throw error;
}

/** Signs out at the backend; fails with "Sign out timed out." when no answer comes in time. */
export async function signOutWithin(
  client: CloudClient,
  milliseconds: number,
  setTimer: (callback: () => void, milliseconds: number) => unknown,
): Promise<void> {
  const timeout = new Promise<never>((_, reject) => {
    setTimer(() => reject(new Error("Sign out timed out.")), milliseconds);
  });
  // The timer fires even after the request has answered; that late rejection is nobody's concern.
  timeout.catch(() => undefined);
  const request = client.auth.signOut().then(({ error }) => {
    if (error) throw error;
  });
  await Promise.race([request, timeout]);
}

/** The session the client holds now (restored from the page's storage at start), or none. */
export async function currentSession(client: CloudClient): Promise<CloudSession | null> {
  const { data, error } = await client.auth.getSession();
  if (error) throw error;
  return cloudSessionOf(data.session);
}

/** Calls `handler` for every change of the session; answers the function that ends the watch. */
export function watchSession(
  client: CloudClient,
  handler: (kind: AuthChangeEvent, session: CloudSession | null) => void,
): () => void {
  const { data } = client.auth.onAuthStateChange((kind, session) => handler(kind, cloudSessionOf(session)));
  return () => data.subscription.unsubscribe();
}
