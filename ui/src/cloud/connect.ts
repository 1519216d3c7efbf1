// Makes the page's one backend client, the first time it is asked for, from the project address
// and publishable key that the native side hands the page. Without a usable project the window
// stays local: every account and sync operation then acts as signed out.
import { cloudBackend } from "../host";
import type { NoteSealer } from "../library";
import { textOf } from "../library/values";
import { type CloudClient, isUsableCloudSettings } from "./cloud_client";
import { sealedSessionStorage } from "./sealed_session_storage";

/** `sealer` seals the session kept in the page's storage; without one it is kept as the client keeps it. */
export function connectOnce(sealer: NoteSealer | null): () => Promise<CloudClient | null> {
  let client: Promise<CloudClient | null> | null = null;
  return () => {
    client ??= cloudBackend().then(async (backend) => {
      const settings = { url: textOf(backend?.url).trim(), key: textOf(backend?.publishableKey).trim() };
      if (!isUsableCloudSettings(settings)) return null;
      const { createCloudClient } = await import("./create_cloud_client");
      return createCloudClient(
        settings,
        sealer ? { storage: sealedSessionStorage(window.localStorage, sealer) } : {},
      );
    });
    return client;
  };
}
