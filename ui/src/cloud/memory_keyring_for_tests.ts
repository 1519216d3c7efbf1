// The account keys of the native side in memory, for tests: notes sealed for the cloud as
// "rkc1:<key id>:<base64>" bound to their note key, so that a test sees that nothing goes to the cloud
// in the clear and that a value of another key or another note does not open.
import type { CloudNoteSealer } from "./cloud_port";

export interface MemoryKeyring extends CloudNoteSealer {
  /** The key id held for each user id. */
  keys: Map<string, string>;
  /** Every operation so far, by name, in order. */
  calls: string[];
}

const missingKeyText =
  "This computer does not hold the notes key of this account. Sign in with your password to unlock it.";

const encode = (text: string) => Buffer.from(text, "utf8").toString("base64");
const decode = (text: string) => Buffer.from(text, "base64").toString("utf8");

/** A note text sealed as the keyring seals it with the key `keyId`, bound to its note key. */
export function sealedValue(keyId: string, noteKey: string, text: string): string {
  return `rkc1:${keyId}:${encode(JSON.stringify([noteKey, text]))}`;
}

function boundText(body: string): [string, string] | null {
  try {
    const parsed: unknown = JSON.parse(decode(body));
    return Array.isArray(parsed) && parsed.length === 2 ? (parsed as [string, string]) : null;
  } catch {
    return null;
  }
}

/**
 * `held` maps user ids to the key ids this computer holds at the start; with `makeMissing`, a key is
 * made for a user the first time one is needed.
 */
export function memoryKeyring(
  held: Record<string, string> = {},
  { makeMissing = false } = {},
): MemoryKeyring {
  const keyring: MemoryKeyring = {
    keys: new Map(Object.entries(held)),
    calls: [],
    async seal(userId, values) {
      keyring.calls.push("seal");
      if (makeMissing && !keyring.keys.has(userId)) keyring.keys.set(userId, `key-of-${userId}`);
      const keyId = keyring.keys.get(userId);
      if (!keyId) throw new Error(missingKeyText);
      return Object.fromEntries(
        Object.entries(values).map(([key, text]) => [
          key,
          `rkc1:${keyId}:${encode(JSON.stringify([key, text]))}`,
        ]),
      );
    },
    async open(userId, values) {
      keyring.calls.push("open");
      if (makeMissing && !keyring.keys.has(userId)) keyring.keys.set(userId, `key-of-${userId}`);
      const keyId = keyring.keys.get(userId);
      if (!keyId) throw new Error(missingKeyText);
      const opened: Record<string, string | null> = {};
      const unopened: Record<string, string> = {};
      for (const [key, value] of Object.entries(values)) {
        const [mark, id, body] = value.split(":");
        let reason = "";
        let text: string | null = null;
        if (mark !== "rkc1" || body === undefined) reason = "not-sealed";
        else if (id !== keyId) reason = "other-key";
        else {
          const bound = boundText(body);
          if (bound?.[0] === key) text = bound[1];
          else reason = "damaged";
        }
        opened[key] = text;
        if (reason) unopened[key] = reason;
      }
      return { values: opened, unopened };
    },
  };
  return keyring;
}
