// Makes the page's one backend, the first time it is asked for, from the project address and
// publishable key that the native side hands the page. Without a usable project the window stays
// local: every account and sync operation then acts as signed out.
import type { CloudSettings } from "../library/backend_records";
import { textOf } from "../library/values";
import type { CloudBackend } from "./backend";
import type { SessionStorage } from "./sealed_session_storage";

const loopbackHosts = new Set(["127.0.0.1", "localhost", "[::1]"]);

/**
 * Whether the settings name a project the page may talk to: a key, and a secure address (plain
 * http only on this computer's loopback, where the development stand-in runs).
 */
export function isUsableCloudSettings(settings: CloudSettings): boolean {
  if (settings.publishableKey.trim() === "") return false;
  try {
    const address = new URL(settings.url);
    return (
      address.protocol === "https:" || (address.protocol === "http:" && loopbackHosts.has(address.hostname))
    );
  } catch {
    return false;
  }
}

/**
 * `settings` asks the native side for the project; `sessionStorage` keeps the backend's session
 * (the page's local storage, as the client keeps it, when none).
 */
export function connectOnce(
  settings: () => Promise<CloudSettings>,
  sessionStorage: SessionStorage | null,
): () => Promise<CloudBackend | null> {
  let backend: Promise<CloudBackend | null> | null = null;
  return () => {
    backend ??= settings().then(async (named) => {
      const project = {
        url: textOf(named?.url).trim(),
        publishableKey: textOf(named?.publishableKey).trim(),
      };
      if (!isUsableCloudSettings(project)) return null;
      const { createSupabaseClient, supabaseBackend } = await import("./supabase_backend");
      const client = createSupabaseClient(project, sessionStorage ? { storage: sessionStorage } : {});
      return sessionStorage ? supabaseBackend(client, sessionStorage) : supabaseBackend(client);
    });
    return backend;
  };
}
