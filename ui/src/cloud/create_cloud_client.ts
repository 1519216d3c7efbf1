// Makes the backend client. The backend library is large and nothing on the first screen needs
// it, so the page loads this module, and the library with it, only when it connects.
import { createClient } from "@supabase/supabase-js";
import {
  type CloudClient,
  type CloudClientOptions,
  type CloudSettings,
  sessionStorageKey,
} from "./cloud_client";

export function createCloudClient(settings: CloudSettings, options: CloudClientOptions = {}): CloudClient {
  return createClient(settings.url, settings.key, {
    auth: {
      storageKey: sessionStorageKey,
      persistSession: true,
      autoRefreshToken: true,
      // A recovery link that opens the page hands it the session in the address.
      detectSessionInUrl: true,
      flowType: "implicit",
      ...(options.storage ? { storage: options.storage } : {}),
    },
    global: options.fetch ? { fetch: options.fetch } : {},
  });
}
