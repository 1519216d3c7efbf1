import { describe, expect, it } from "vitest";
import type { Plugin } from "../backend_records";
import { applyBrandRule, buildLibrary } from "../build_library";
import { normalizeLibraryPlugin } from "../records";

const studio = { name: "Studio Mac", platform: "macOS" };
const now = "2025-03-05T14:07:09.123Z";

function record(fields: Partial<Plugin>): Plugin {
  return {
    name: "",
    vendor: "",
    vendor_domain: "",
    reinstall_url: "",
    vendor_confidence: 0,
    vendor_sources: [],
    raw_vendor: "",
    format: "",
    version: "",
    path: "",
    ...fields,
  };
}

describe("buildLibrary", () => {
  it("gives plug-ins that normalising again leaves as they are, so a new scan is not normalised twice", () => {
    const library = buildLibrary(
      [
        record({ name: "Echo", vendor: "Alpha", vendor_confidence: 0.8, path: "/vst3/Echo.vst3" }),
        record({ name: "", vendor: "", path: "/clap/Nameless.clap", format: "CLAP" }),
        record({ name: "Waves: H-Delay", vendor: "ABCD", raw_vendor: "Waves", version: "Unknown" }),
        { ...record({ name: "Pack" }), package: "pack-plugins", vendor_sources: ["bundle", 7] } as Plugin,
      ],
      { name: "  This Mac ", platform: "macos" },
      now,
    );
    expect(library).toHaveLength(4);
    expect(library.map(normalizeLibraryPlugin)).toEqual(library);
  });

  it("merges one plug-in found in three formats into one entry, in the scanner's order", () => {
    const library = buildLibrary(
      [
        record({
          name: "Pro-Q 3",
          vendor: "FabFilter",
          format: "VST3",
          version: "3.21",
          path: "/Library/VST3/Pro-Q 3.vst3",
        }),
        record({
          name: "Pro-Q 3",
          vendor: "FabFilter",
          format: "AU",
          version: "3.21",
          path: "/Library/Components/Pro-Q 3.component",
        }),
        record({
          name: "Pro-Q 3",
          vendor: "FabFilter",
          format: "VST",
          version: "3.20",
          path: "/Library/VST/Pro-Q 3.vst",
        }),
      ],
      studio,
      now,
    );
    expect(library).toEqual([
      {
        name: "Pro-Q 3",
        vendor: "FabFilter",
        manualVendor: "",
        originalVendor: "FabFilter",
        vendorDomain: "",
        reinstallUrl: "https://www.google.com/search?q=FabFilter%20Pro-Q%203%20plugin",
        vendorConfidence: 0,
        vendorSources: [],
        rawVendor: "",
        machineName: "Studio Mac",
        platform: "macOS",
        lastScannedAt: now,
        versions: ["3.21", "3.20"],
        formats: ["VST3", "AU", "VST"],
        paths: [
          "/Library/VST3/Pro-Q 3.vst3",
          "/Library/Components/Pro-Q 3.component",
          "/Library/VST/Pro-Q 3.vst",
        ],
        packages: [],
      },
    ]);
  });

  it("a mono variant joins its plug-in and the shorter name is kept", () => {
    const library = buildLibrary(
      [record({ name: "Pro-Q 3 (Mono)", path: "/a" }), record({ name: "Pro-Q 3", path: "/b" })],
      studio,
      now,
    );
    expect(library.map((plugin) => [plugin.name, plugin.paths])).toEqual([["Pro-Q 3", ["/a", "/b"]]]);
  });

  it("the name without extension wins over the name with one, whichever came first", () => {
    for (const names of [
      ["Serum.vst3", "Serum"],
      ["Serum", "Serum.vst3"],
    ]) {
      const library = buildLibrary(
        names.map((name) => record({ name })),
        studio,
        now,
      );
      expect(library.map((plugin) => plugin.name)).toEqual(["Serum"]);
    }
  });

  it("a placeholder vendor gives way to a real one, but a higher confidence does not change a real vendor", () => {
    const library = buildLibrary(
      [
        record({
          name: "Diva",
          vendor: "ABCD",
          vendor_confidence: 0.2,
          vendor_sources: ["bundle id"],
          raw_vendor: "ABCD",
        }),
        record({
          name: "Diva",
          vendor: "u-he",
          vendor_domain: "u-he.com",
          vendor_confidence: 0.1,
          raw_vendor: "u-he",
        }),
        record({
          name: "Diva",
          vendor: "Other Co",
          vendor_confidence: 0.9,
          vendor_sources: ["copyright"],
          raw_vendor: "",
        }),
      ],
      studio,
      now,
    );
    expect(library[0]).toMatchObject({
      vendor: "u-he",
      vendorDomain: "u-he.com",
      vendorConfidence: 0.9,
      vendorSources: ["copyright"],
      rawVendor: "ABCD",
    });
  });

  it("a first record with a four-capital vendor code shows Unknown vendor", () => {
    const [plugin] = buildLibrary([record({ name: "Diva", vendor: "ABCD" })], studio, now);
    expect(plugin?.vendor).toBe("Unknown vendor");
    expect(plugin?.reinstallUrl).toBe("https://www.google.com/search?q=Diva%20plugin");
  });

  it("lists versions once each and never Unknown or an empty version", () => {
    const library = buildLibrary(
      ["1.2.0", "Unknown", "", "1.2.0", "1.3"].map((version) => record({ name: "Diva", version })),
      studio,
      now,
    );
    expect(library[0]?.versions).toEqual(["1.2.0", "1.3"]);
  });

  it("keeps every package that brought one of the plug-in's formats, once each, in scan order", () => {
    const library = buildLibrary(
      [
        record({ name: "Room Reverb", format: "LV2", package: "dragonfly-reverb-lv2" }),
        record({ name: "Room Reverb", format: "VST", package: "dragonfly-reverb-vst" }),
        record({ name: "Room Reverb", format: "VST3" }),
        record({ name: "Room Reverb", format: "CLAP", package: "dragonfly-reverb-lv2" }),
      ],
      { name: "Studio", platform: "Linux" },
      now,
    );
    expect(library[0]?.packages).toEqual(["dragonfly-reverb-lv2", "dragonfly-reverb-vst"]);
    expect(library[0]?.formats).toEqual(["LV2", "VST", "VST3", "CLAP"]);
  });

  it("gives the maker's own plug-ins its name, no domain and a search link, whatever the scanner said", () => {
    const [plugin] = buildLibrary(
      [
        record({
          name: "Delay",
          vendor: "Someone",
          vendor_domain: "x.com",
          reinstall_url: "https://x.com",
          path: "/a/QVX-12 Delay.vst3",
        }),
      ],
      studio,
      now,
    );
    expect(plugin).toMatchObject({
      vendor: "Quorvin Plugins",
      vendorDomain: "",
      reinstallUrl: "https://www.google.com/search?q=Quorvin%20Plugins%20Delay%20plugin",
    });
  });

  it("replaces a store search link once a later record of the plug-in brings a real vendor", () => {
    const storeLink = "https://www.pluginboutique.com/search?q=Diva";
    const library = buildLibrary(
      [
        record({ name: "Diva", vendor: "ABCD", reinstall_url: storeLink, path: "/a" }),
        record({ name: "Diva", vendor: "u-he", reinstall_url: "https://u-he.com", path: "/b" }),
      ],
      studio,
      now,
    );
    expect(library[0]?.reinstallUrl).toBe("https://www.google.com/search?q=u-he%20Diva%20plugin");
  });

  it("keeps the first record's own link when the later record has another", () => {
    const library = buildLibrary(
      [
        record({ name: "Diva", vendor: "u-he", reinstall_url: "https://u-he.com/diva", path: "/a" }),
        record({ name: "Diva", vendor: "u-he", reinstall_url: "https://other.com", path: "/b" }),
      ],
      studio,
      now,
    );
    expect(library[0]?.reinstallUrl).toBe("https://u-he.com/diva");
  });

  it("sorts by name in the locale's order and keeps the scanner's order for equal names", () => {
    const library = buildLibrary(
      [
        record({ name: "zeta", path: "/1" }),
        record({ name: "Alpha", path: "/2" }),
        record({ name: "Ångström", path: "/3" }),
        record({ name: "beta", path: "/4" }),
        record({ name: "Échelle", path: "/5" }),
      ],
      studio,
      now,
    );
    expect(library.map((plugin) => plugin.name)).toEqual(["Alpha", "Ångström", "beta", "Échelle", "zeta"]);
  });

  it("reads the camelCase spellings of confidence, evidence and raw vendor", () => {
    const [plugin] = buildLibrary(
      [
        {
          name: "Diva",
          vendor: "u-he",
          vendorConfidence: 0.7,
          vendorSources: ["plist"],
          rawVendor: "u-he GmbH",
        },
      ],
      { name: "This Mac", platform: "macOS" },
      now,
    );
    expect(plugin).toMatchObject({
      vendorConfidence: 0.7,
      vendorSources: ["plist"],
      rawVendor: "u-he GmbH",
      machineName: "This Computer",
    });
  });

  it("turns a record of any shape into a library plug-in", () => {
    const library = buildLibrary([null, {}], studio, now);
    expect(library.map((plugin) => [plugin.name, plugin.vendor])).toEqual([
      ["Unknown Plugin", "Unknown vendor"],
    ]);
  });
});

describe("applyBrandRule", () => {
  it.each([
    [{ name: "TRELM" }, "Quorvin Plugins"],
    [{ path: "/x/quorvin plugins/Thing.vst3" }, "Quorvin Plugins"],
    [{ name: "Trel m" }, "Unknown vendor"],
    [{ name: "Diva", vendor: "u-he" }, "u-he"],
  ])("%j gives the vendor %j", (givenRecord, vendor) => {
    expect(applyBrandRule(givenRecord).vendor).toBe(vendor);
  });

  it("uses the file name in the maker's search link when the record has no name", () => {
    expect(applyBrandRule({ path: "/x/QVX-12.vst3" }).reinstallUrl).toBe(
      "https://www.google.com/search?q=Quorvin%20Plugins%20QVX-12%20plugin",
    );
  });
});
