import { describe, expect, it } from "vitest";
import { databaseData } from "../database_data";
import { memoryLocalDatabase } from "../memory_local_database";
import { createNoteProtection } from "../note_protection";

function dataOver(values: Record<string, string> = {}) {
  const database = memoryLocalDatabase({ values, importedAt: "2025-01-01T00:00:00.000Z" });
  return { database, data: databaseData(database, createNoteProtection(null), null) };
}

describe("the rebuild plan cache in the local data", () => {
  it.each([
    ["an object", { steps: ["Download."] }, true],
    ["a list, which is an object", [], true],
    ["a text", "plan", false],
    ["a number", 7, false],
    ["null", null, false],
  ])("keeps %s: %s", async (_, plan, kept) => {
    const { database, data } = dataOver();
    expect(await data.saveCachedPlan("proq3::fabfilter::linux", plan, "t")).toEqual({ ok: true });
    expect(Object.keys(database.contents().plans)).toEqual(kept ? ["proq3::fabfilter::linux"] : []);
    expect(await data.cachedPlan("proq3::fabfilter::linux")).toEqual(kept ? plan : undefined);
  });

  it("has nothing under an empty key", async () => {
    const { database, data } = dataOver();
    await data.saveCachedPlan("", { steps: [] }, "t");
    expect(database.contents().plans).toEqual({});
    expect(await data.cachedPlan("")).toBeUndefined();
  });
});

describe("the small values read at start", () => {
  it.each([
    [{}, { mode: "default", includeFoldersText: "", excludeFoldersText: "" }, false, ""],
    [
      {
        "rackward-scan-options": '{"mode":"custom","includeFoldersText":"/a"}',
        "rackward-backup-prompt-dismissed": "true",
        "rackward-last-sync-at": "2025-03-05T14:07:09.123Z",
      },
      { mode: "custom", includeFoldersText: "/a", excludeFoldersText: "" },
      true,
      "2025-03-05T14:07:09.123Z",
    ],
    [
      { "rackward-scan-options": "custom", "rackward-backup-prompt-dismissed": "TRUE" },
      { mode: "default", includeFoldersText: "", excludeFoldersText: "" },
      false,
      "",
    ],
  ])(
    "%j give the settings, the prompt flag and the sync time",
    async (values, scanSettings, dismissed, lastSyncAt) => {
      expect(await dataOver(values).data.readStartValues()).toEqual({
        scanSettings,
        backupPromptDismissed: dismissed,
        lastSyncAt,
      });
    },
  );
});
