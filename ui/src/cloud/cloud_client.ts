// The one client of the hosted backend: accounts and the two tables, reached with the project's
// address and publishable key. The client keeps its session in the page's storage, restores it at
// start and refreshes the access token by itself. This module holds its types and settings; the
// client is made by create_cloud_client.ts.
import type { Session, SupabaseClient, SupportedStorage } from "@supabase/supabase-js";

export type CloudClient = SupabaseClient;

/** Where the hosted backend project answers: its address and its publishable client key. */
export interface CloudSettings {
  url: string;
  key: string;
}

/** The part of a backend session that the interface holds: the user's id and e-mail address. */
export interface CloudSession {
  userId: string;
  email: string;
}

export interface CloudClientOptions {
  /** Where the session is kept; the page's local storage when absent. */
  storage?: SupportedStorage;
  /** The network; the page's own fetch when absent. */
  fetch?: typeof fetch;
}

/** The key under which the client keeps its session in the page's storage. */
export const sessionStorageKey = "rackward-cloud-session";

const loopbackHosts = new Set(["127.0.0.1", "localhost", "[::1]"]);

/**
 * Whether the settings name a project the page may talk to: a key, and a secure address (plain
 * http only on this computer's loopback, where the development stand-in runs).
 */
export function isUsableCloudSettings(settings: CloudSettings): boolean {
  if (settings.key.trim() === "") return false;
  try {
    const address = new URL(settings.url);
    return (
      address.protocol === "https:" || (address.protocol === "http:" && loopbackHosts.has(address.hostname))
    );
  } catch {
    return false;
  }
}

/** What the interface keeps of a backend session; none without a signed-in user. */
export function cloudSessionOf(session: Session | null | undefined): CloudSession | null {
  const user = session?.user;
  if (!user?.id) return null;
  return { userId: user.id, email: user.email ?? "" };
}
