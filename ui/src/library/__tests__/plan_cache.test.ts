import { describe, expect, it } from "vitest";
import { planCacheKey } from "../plan_cache";
import { normalizeLibraryPlugin } from "../records";
import { displayVendor } from "../vendors";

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
