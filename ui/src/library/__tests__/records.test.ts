import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { formatDisplayTime, scanLabel } from "../display_time";
import {
  normalizeLibraryPlugin,
  normalizeMachineName,
  normalizePlatform,
  normalizeScan,
  normalizeScanSettings,
  splitFolderList,
  toScanCommandOptions,
} from "../records";

const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("platform and machine-name normalisation", () => {
  it.each([
    ["MacOS", "macOS"],
    ["  mac os ", "macOS"],
    ["Win32", "Windows"],
    ["windows", "Windows"],
    ["LINUX", "Linux"],
    ["Mac OS X", "Mac OS X"],
    ["  FreeBSD ", "FreeBSD"],
    ["", "Unknown"],
    ["   ", "Unknown"],
  ])("the platform %j normalises to %j", (given, expected) => {
    expect(normalizePlatform(given)).toBe(expected);
  });

  it.each([
    ["  This Mac  ", "This Computer"],
    ["", "This Computer"],
    [" \t", "This Computer"],
    ["this mac", "this mac"],
    ["  Studio Mac ", "Studio Mac"],
  ])("the machine name %j normalises to %j", (given, expected) => {
    expect(normalizeMachineName(given)).toBe(expected);
  });
});

describe("normalizeLibraryPlugin", () => {
  it("fills every field with its default and keeps only the listed fields", () => {
    expect(normalizeLibraryPlugin({ extra: 1 })).toEqual({
      name: "Unknown Plugin",
      vendor: "Unknown vendor",
      manualVendor: "",
      originalVendor: "",
      vendorDomain: "",
      reinstallUrl: "",
      vendorConfidence: 0,
      vendorSources: [],
      rawVendor: "",
      machineName: "This Computer",
      platform: "Unknown",
      lastScannedAt: "",
      versions: [],
      formats: [],
      paths: [],
      packages: [],
    });
  });

  it.each([
    ["the library's list", { packages: ["x42-plugins", 7, "zam-plugins"] }, ["x42-plugins", "zam-plugins"]],
    ["the scanner's single package", { package: "x42-plugins" }, ["x42-plugins"]],
    ["an empty single package", { package: "" }, []],
    ["the list before the single package", { packages: [], package: "x42-plugins" }, []],
  ])("reads the packages from %s", (_case, source, packages) => {
    expect(normalizeLibraryPlugin(source).packages).toEqual(packages);
  });

  it("reads the scanner's snake_case spellings", () => {
    const plugin = normalizeLibraryPlugin({
      name: "Pro-Q 3",
      vendor: "FabFilter",
      vendor_domain: "fabfilter.com",
      reinstall_url: "https://fabfilter.com/download",
      vendor_confidence: 0.8,
      vendor_sources: ["bundle id"],
      raw_vendor: "FabFilter Software",
      machineName: " This Mac ",
      platform: "macos",
    });
    expect(plugin).toMatchObject({
      vendor: "FabFilter",
      originalVendor: "FabFilter",
      vendorDomain: "fabfilter.com",
      reinstallUrl: "https://fabfilter.com/download",
      vendorConfidence: 0.8,
      vendorSources: ["bundle id"],
      rawVendor: "FabFilter Software",
      machineName: "This Computer",
      platform: "macOS",
    });
  });

  it("a confidence given as text counts as 0, and a camelCase 0 wins over the snake_case value", () => {
    expect(normalizeLibraryPlugin({ vendorConfidence: "0.8" }).vendorConfidence).toBe(0);
    expect(normalizeLibraryPlugin({ vendorConfidence: 0, vendor_confidence: 0.8 }).vendorConfidence).toBe(0);
  });

  it("manual_vendor alone fills manualVendor but leaves the scanner's vendor in vendor", () => {
    const plugin = normalizeLibraryPlugin({ manual_vendor: "X", vendor: "Y" });
    expect(plugin.vendor).toBe("Y");
    expect(plugin.manualVendor).toBe("X");
  });

  it("the camelCase manual vendor becomes the vendor", () => {
    expect(normalizeLibraryPlugin({ manualVendor: "X", vendor: "Y" }).vendor).toBe("X");
  });

  it("lists keep only their texts, so a damaged path cannot break the path rules", () => {
    expect(normalizeLibraryPlugin({ paths: ["/a", 3, null, "/b"], formats: "VST3" })).toMatchObject({
      paths: ["/a", "/b"],
      formats: [],
    });
  });
});

describe("normalizeScan", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2025-03-05T14:07:09.123Z"));
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("gives a scan without anything a new id and the current time", () => {
    const scan = normalizeScan({ plugins: "not a list", extra: true });
    expect(scan.id).toMatch(uuidV4);
    expect(scan).toEqual({
      id: scan.id,
      machineName: "This Computer",
      platform: "Unknown",
      scannedAt: "2025-03-05T14:07:09.123Z",
      updatedAt: "2025-03-05T14:07:09.123Z",
      deletedAt: null,
      plugins: [],
    });
  });

  it("takes updatedAt from updated_at, then from scannedAt, and deletedAt from deleted_at", () => {
    expect(normalizeScan({ scannedAt: "S", updated_at: "U" }).updatedAt).toBe("U");
    expect(normalizeScan({ scannedAt: "S" }).updatedAt).toBe("S");
    expect(normalizeScan({ deleted_at: "D" }).deletedAt).toBe("D");
    expect(Object.keys(normalizeScan({}))).toEqual([
      "id",
      "machineName",
      "platform",
      "scannedAt",
      "updatedAt",
      "deletedAt",
      "plugins",
    ]);
  });

  it("keeps the machine id of a scan that has one, after the platform, and adds none to a scan without", () => {
    const stamped = normalizeScan({
      id: "s1",
      machineId: " 0123456789abcdef0123456789abcdef ",
      platform: "Linux",
    });
    expect(stamped.machineId).toBe("0123456789abcdef0123456789abcdef");
    expect(Object.keys(stamped).slice(0, 4)).toEqual(["id", "machineName", "platform", "machineId"]);
    expect(normalizeScan(JSON.parse(JSON.stringify(stamped)))).toEqual(stamped);
    for (const absent of [undefined, null, "", "  ", 0]) {
      expect("machineId" in normalizeScan({ id: "s2", machineId: absent }), String(absent)).toBe(false);
    }
    expect("machineId" in normalizeScan({ id: "s3", machine_id: "0123" })).toBe(false);
  });

  it("normalises each plug-in and leaves out list elements that are no records", () => {
    const scan = normalizeScan({ id: "s1", plugins: [{ name: "A" }, null, 7, { name: "B" }] });
    expect(scan.plugins.map((plugin) => plugin.name)).toEqual(["A", "B"]);
  });
});

describe("scan settings", () => {
  it("anything but an object gives the defaults", () => {
    for (const value of [undefined, null, "custom", 3, []]) {
      expect(normalizeScanSettings(value)).toEqual({
        mode: "default",
        includeFoldersText: "",
        excludeFoldersText: "",
      });
    }
  });

  it("keeps other members, reads the mode exactly and turns the texts into text", () => {
    expect(
      normalizeScanSettings({ mode: "Custom", includeFoldersText: null, excludeFoldersText: 5, other: 1 }),
    ).toEqual({
      mode: "default",
      includeFoldersText: "",
      excludeFoldersText: "5",
      other: 1,
    });
  });

  it("default mode scans no extra folders whatever the texts hold", () => {
    expect(
      toScanCommandOptions(normalizeScanSettings({ mode: "default", includeFoldersText: "/a" })),
    ).toEqual({
      includePaths: [],
      excludePaths: [],
    });
  });

  it("custom mode splits both texts into the command's lists", () => {
    expect(
      toScanCommandOptions(
        normalizeScanSettings({
          mode: "custom",
          includeFoldersText: "/a, /b\n\n/c",
          excludeFoldersText: " /a/old \r\n",
        }),
      ),
    ).toEqual({ includePaths: ["/a", "/b", "/c"], excludePaths: ["/a/old"] });
  });

  it.each([
    ["/a, /b\n\n/c", ["/a", "/b", "/c"]],
    ["", []],
    [" , \n ,", []],
    ["/My, Folder", ["/My", "Folder"]],
  ])("splitFolderList(%j) gives %j", (text, expected) => {
    expect(splitFolderList(text)).toEqual(expected);
  });
});

describe("display texts", () => {
  it("shows a time with a short month, day, year, hour and two-digit minute", () => {
    expect(formatDisplayTime("2025-03-05T15:07:09.123Z", "en-US", "UTC")).toMatch(/^Mar 5, 2025, 3:07\sPM$/);
  });

  it("shows an empty time as not scanned, and a text that is no time as it stands", () => {
    expect(formatDisplayTime("")).toBe("Not scanned yet");
    expect(formatDisplayTime(undefined)).toBe("Not scanned yet");
    expect(formatDisplayTime("yesterday")).toBe("yesterday");
  });

  it("labels a scan with one plug-in with the count 1 and the plural", () => {
    const scan = normalizeScan({
      scannedAt: "2025-03-05T15:07:09.123Z",
      machineName: "Studio",
      plugins: [{}],
    });
    expect(scanLabel(scan, "en-US", "UTC")).toMatch(/^Mar 5, 2025, 3:07\sPM · Studio · 1 plugins$/);
  });
});
