import { describe, expect, it } from "vitest";
import { loadPlanCache, planCacheKey, readCachedPlan, storeCachedPlan } from "../plan_cache";
import { normalizeLibraryPlugin } from "../records";
import type { KeyValueStorage } from "../storage";
import { displayVendor } from "../vendors";
import { memoryStorage } from "./memory_storage";

const cacheKey = "rackward-rebuild-plan-cache";
const plan = { rebuildMethod: "native_access", steps: ["Install Native Access."] };

function storedCache(plans: Record<string, unknown>) {
  return JSON.stringify({ version: 4, plans });
}

describe("the plan cache key", () => {
  const proQ = normalizeLibraryPlugin({ name: "Pro-Q 3 (Mono)", vendor: "FabFilter" });

  it("joins the name key, the display vendor and the platform in lower case", () => {
    expect(planCacheKey(proQ, displayVendor(proQ), "macOS")).toBe("proq3::fabfilter::macos");
    expect(planCacheKey(proQ, " FabFilter ", " Linux ")).toBe("proq3::fabfilter::linux");
  });

  it("stands in for an empty vendor and platform, and drops an empty name key", () => {
    expect(planCacheKey(proQ, "", "")).toBe("proq3::unknown vendor::unknown");
    const nameless = normalizeLibraryPlugin({ name: "***", vendor: "Valhalla DSP" });
    const other = normalizeLibraryPlugin({ name: "---", vendor: "Valhalla DSP" });
    expect(planCacheKey(nameless, "Valhalla DSP", "macOS")).toBe("valhalla dsp::macos");
    expect(planCacheKey(other, "Valhalla DSP", "macOS")).toBe(
      planCacheKey(nameless, "Valhalla DSP", "macOS"),
    );
  });

  it("gives a plug-in a new key after a vendor edit", () => {
    const edited = normalizeLibraryPlugin({ ...proQ, manualVendor: "Quiet Audio" });
    expect(planCacheKey(edited, displayVendor(edited), "macOS")).toBe("proq3::quiet audio::macos");
  });
});

describe("loading the plan cache", () => {
  it.each([
    ["nothing stored", null, {}, null],
    ["a stored null", "null", {}, "null"],
    ["a stored number", "42", {}, "42"],
    ["a stored text", '"plans"', {}, '"plans"'],
    ["another version", JSON.stringify({ version: 3, plans: { a: { plan } } }), {}, null],
    ["a version written as text", JSON.stringify({ version: "4", plans: {} }), {}, null],
    ["no plans", JSON.stringify({ version: 4 }), {}, null],
    ["plans that are a list", JSON.stringify({ version: 4, plans: [] }), {}, null],
    ["damaged text", '{"version": 4, "plans": {', {}, null],
    ["a good cache", storedCache({ a: { plan } }), { a: { plan } }, storedCache({ a: { plan } })],
  ])("%s gives the right plans and keeps or removes the key", (_, stored, plans, left) => {
    const storage = memoryStorage(stored === null ? {} : { [cacheKey]: stored });
    expect(loadPlanCache(storage)).toEqual(plans);
    expect(storage.getItem(cacheKey)).toBe(left);
  });

  it("reads a plan only when its entry and the plan are there", () => {
    const storage = memoryStorage({
      [cacheKey]: storedCache({
        good: { plan, cachedAt: "x" },
        empty: {},
        text: "plan",
        nulled: { plan: null },
      }),
    });
    expect(readCachedPlan(storage, "good")).toEqual(plan);
    for (const key of ["", "empty", "text", "nulled", "absent"])
      expect(readCachedPlan(storage, key)).toBeUndefined();
  });
});

describe("storing a plan", () => {
  it("adds the plan with its time and keeps the plans already stored", () => {
    const storage = memoryStorage({
      [cacheKey]: storedCache({ old: { plan: { steps: [] }, cachedAt: "t0" } }),
    });
    expect(storeCachedPlan(storage, "new", plan, "2025-03-05T14:07:09.123Z")).toEqual({ ok: true });
    expect(JSON.parse(storage.getItem(cacheKey) ?? "")).toEqual({
      version: 4,
      plans: {
        old: { plan: { steps: [] }, cachedAt: "t0" },
        new: { plan, cachedAt: "2025-03-05T14:07:09.123Z" },
      },
    });
  });

  it.each([
    ["a text", "plan"],
    ["a number", 7],
    ["null", null],
  ])("does not store %s", (_, answer) => {
    const storage = memoryStorage();
    expect(storeCachedPlan(storage, "key", answer, "t")).toEqual({ ok: true });
    expect(storage.getItem(cacheKey)).toBeNull();
  });

  it("stores a list, which is an object", () => {
    const storage = memoryStorage();
    storeCachedPlan(storage, "key", [], "t");
    expect(readCachedPlan(storage, "key")).toEqual([]);
  });

  it("reports a refused write and loses nothing stored before", () => {
    const before = storedCache({ old: { plan, cachedAt: "t0" } });
    const inner = memoryStorage({ [cacheKey]: before });
    const full: KeyValueStorage = {
      getItem: (key) => inner.getItem(key),
      removeItem: (key) => inner.removeItem(key),
      setItem: () => {
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      },
    };
    const outcome = storeCachedPlan(full, "new", plan, "t1");
    expect(outcome.ok).toBe(false);
    expect(inner.getItem(cacheKey)).toBe(before);
    expect(readCachedPlan(full, "old")).toEqual(plan);
  });
});
