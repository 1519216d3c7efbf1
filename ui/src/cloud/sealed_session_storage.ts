// Where the backend client keeps its session in the page's storage: sealed with the notes' key from
// the system's credential store, because the session's refresh token signs the user in. A session
// that cannot be sealed is kept for this run only; one that cannot be opened counts as none.
import type { SupportedStorage } from "@supabase/supabase-js";
import type { KeyValueStorage, NoteSealer } from "../library";

export function sealedSessionStorage(storage: KeyValueStorage, sealer: NoteSealer): SupportedStorage {
  // Writes land in the order they were asked for, whatever the sealing takes.
  let lastWrite: Promise<unknown> = Promise.resolve();
  const inOrder = (write: () => Promise<void>) => {
    const next = lastWrite.then(write, write);
    lastWrite = next.catch(() => undefined);
    return next;
  };

  return {
    async getItem(key) {
      await lastWrite;
      const stored = storage.getItem(key);
      if (stored === null) return null;
      try {
        return (await sealer.open({ [key]: stored }))[key] ?? null;
      } catch {
        return null;
      }
    },
    setItem: (key, value) =>
      inOrder(async () => {
        let sealed: string | undefined;
        try {
          sealed = (await sealer.seal({ [key]: value }))[key];
        } catch {
          sealed = undefined;
        }
        if (sealed === undefined) storage.removeItem(key);
        else storage.setItem(key, sealed);
      }),
    removeItem: (key) =>
      inOrder(async () => {
        storage.removeItem(key);
      }),
  };
}
