// Where the backend client keeps its session in the page's storage: sealed with the notes' key from
// the system's credential store, because the session's refresh token signs the user in. A session
// that cannot be sealed is kept for this run only; one that cannot be opened counts as none.
import type { NoteSealer } from "../library/note_protection";
import type { KeyValueStorage } from "../library/storage";

/** Where the backend client keeps its session: text values under text keys, read and written later. */
export interface SessionStorage {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
}

export function sealedSessionStorage(storage: KeyValueStorage, sealer: NoteSealer): SessionStorage {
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
        const sealed = await sealer.seal({ [key]: value }).then(
          (answer) => answer[key],
          () => undefined,
        );
        if (sealed === undefined) storage.removeItem(key);
        else storage.setItem(key, sealed);
      }),
    removeItem: (key) =>
      inOrder(async () => {
        storage.removeItem(key);
      }),
  };
}
