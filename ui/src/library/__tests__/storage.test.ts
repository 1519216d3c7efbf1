import { describe, expect, it, vi } from "vitest";
import { newId } from "../clock";
import { storageKeys } from "../storage";

describe("storage", () => {
  it("names the storage keys exactly", () => {
    expect(Object.values(storageKeys)).toEqual([
      "rackward-scan-history",
      "rackward-active-scan-id",
      "rackward-notes",
      "rackward-note-updated-at",
      "rackward-last-sync-at",
      "rackward-scan-options",
      "rackward-backup-prompt-dismissed",
      "rackward-first-scan-education-dismissed",
      "rackward-plugin-inventory",
      "rackward-rebuild-plan-cache",
      "rackward-note-sync",
      "rackward-scan-sync",
    ]);
  });
});

describe("ids", () => {
  it("makes version-4 ids also where crypto.randomUUID is missing", () => {
    const webCrypto = crypto;
    vi.stubGlobal("crypto", { getRandomValues: (bytes: Uint8Array) => webCrypto.getRandomValues(bytes) });
    try {
      const ids = [newId(), newId()];
      for (const id of ids)
        expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      expect(ids[0]).not.toBe(ids[1]);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
