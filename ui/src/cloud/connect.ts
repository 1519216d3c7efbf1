// Makes the page's one backend client, the first time it is asked for, from the project address
// and publishable key that the native side hands the page. Without a usable project the window
// stays local: every account and sync operation then acts as signed out.
import { cloudBackend } from "../host";
import { textOf } from "../library/values";
import { type CloudClient, createCloudClient, isUsableCloudSettings } from "./cloud_client";

export function connectOnce(): () => Promise<CloudClient | null> {
  let client: Promise<CloudClient | null> | null = null;
  return () => {
    client ??= cloudBackend().then((backend) => {
      const settings = { url: textOf(backend?.url).trim(), key: textOf(backend?.publishableKey).trim() };
      return isUsableCloudSettings(settings) ? createCloudClient(settings) : null;
    });
    return client;
  };
}
