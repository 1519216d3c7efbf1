// The account keys of the native side in memory, for tests: notes sealed for the cloud as
// "rkc1:<key id>:<base64>" bound to their note key, so that a test sees that nothing goes to the cloud
// in the clear and that a value of another key or another note does not open. A wrapped key names
// the secret it opens with and the key it holds, in the clear: tests only.
import type { NewAccountKey, WrappedAccountKey } from "../host";
import type { AccountKeyring } from "./cloud_port";

export interface MemoryKeyring extends AccountKeyring {
  /** The key id held for each user id. */
  keys: Map<string, string>;
  /** Every operation so far, by name, in order. */
  calls: string[];
}

const missingKeyText =
  "This computer does not hold the notes key of this account. Sign in with your password to unlock it.";
export const wrongPasswordText = "The password does not open the notes key of this account.";
export const wrongRecoveryCodeText = "The recovery code does not open the notes key of this account.";

const encode = (text: string) => Buffer.from(text, "utf8").toString("base64");
const decode = (text: string) => Buffer.from(text, "base64").toString("utf8");

/** A note text sealed as the keyring seals it with the key `keyId`, bound to its note key. */
export function sealedValue(keyId: string, noteKey: string, text: string): string {
  return `rkc1:${keyId}:${encode(JSON.stringify([noteKey, text]))}`;
}

/** A key wrapped under `secret`, as this keyring wraps it. */
export function wrappedUnder(
  kind: WrappedAccountKey["kind"],
  secret: string,
  keyId: string,
): WrappedAccountKey {
  return {
    version: 1,
    algorithm: "argon2id13-xchacha20poly1305",
    kind,
    salt: encode(secret),
    opslimit: 3,
    memlimit: 268435456,
    nonce: "",
    ciphertext: encode(keyId),
  };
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
 * made for a user the first time one is needed to seal or open.
 */
export function memoryKeyring(
  held: Record<string, string> = {},
  { makeMissing = false } = {},
): MemoryKeyring {
  let made = 0;
  function heldKey(userId: string): string {
    if (makeMissing && !keyring.keys.has(userId)) keyring.keys.set(userId, `key-of-${userId}`);
    const keyId = keyring.keys.get(userId);
    if (!keyId) throw new Error(missingKeyText);
    return keyId;
  }
  function unwrap(wrapped: WrappedAccountKey, secret: string, refusal: string): string {
    if (decode(wrapped.salt) !== secret) throw new Error(refusal);
    return decode(wrapped.ciphertext);
  }
  const keyring: MemoryKeyring = {
    keys: new Map(Object.entries(held)),
    calls: [],
    async create(userId, password): Promise<NewAccountKey> {
      keyring.calls.push("create");
      made += 1;
      const keyId = `made-${made}-for-${userId}`;
      const recoveryCode = `RECOVERY-${made}-${userId}`;
      keyring.keys.set(userId, keyId);
      return {
        passwordWrappedKey: wrappedUnder("password", password, keyId),
        recoveryWrappedKey: wrappedUnder("recovery-code", recoveryCode, keyId),
        recoveryCode,
      };
    },
    async unlock(userId, password, wrapped) {
      keyring.calls.push("unlock");
      keyring.keys.set(userId, unwrap(wrapped, password, wrongPasswordText));
    },
    async unlockWithRecoveryCode(userId, recoveryCode, wrapped) {
      keyring.calls.push("unlockWithRecoveryCode");
      keyring.keys.set(userId, unwrap(wrapped, recoveryCode, wrongRecoveryCodeText));
    },
    async rewrap(userId, newPassword) {
      keyring.calls.push("rewrap");
      return wrappedUnder("password", newPassword, heldKey(userId));
    },
    async replaceRecoveryCode(userId) {
      keyring.calls.push("replaceRecoveryCode");
      made += 1;
      const recoveryCode = `RECOVERY-${made}-${userId}`;
      return {
        recoveryWrappedKey: wrappedUnder("recovery-code", recoveryCode, heldKey(userId)),
        recoveryCode,
      };
    },
    async has(userId) {
      return keyring.keys.has(userId) || makeMissing;
    },
    async seal(userId, values) {
      keyring.calls.push("seal");
      const keyId = heldKey(userId);
      return Object.fromEntries(
        Object.entries(values).map(([key, text]) => [key, sealedValue(keyId, key, text)]),
      );
    },
    async open(userId, values) {
      keyring.calls.push("open");
      const keyId = heldKey(userId);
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
