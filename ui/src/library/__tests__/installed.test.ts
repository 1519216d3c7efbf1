import { describe, expect, it } from "vitest";
import {
  currentPlatform,
  existingPathsFrom,
  installedTest,
  isInstalledHere,
  isSamePlugin,
  isScanOfThisComputer,
  latestLocalScan,
  mostPathsPerCheck,
  nameKeysOf,
  pathsToCheck,
  samePluginIndex,
  type ThisComputer,
  thisComputerOf,
} from "../installed";
import type { LibraryPlugin, ScanRecord } from "../records";
import { normalizeScan } from "../records";

const thisId = "0123456789abcdef0123456789abcdef";
const otherId = "fedcba9876543210fedcba9876543210";
const studio: ThisComputer = { machineId: thisId, name: "Studio", platform: "Linux" };

function scan(fields: {
  id?: string;
  machineId?: string;
  machineName?: string;
  platform?: string;
  scannedAt?: string;
  plugins?: Array<{ name: string; paths?: string[] }>;
}): ScanRecord {
  return normalizeScan({ id: "scan", scannedAt: "2025-01-01T00:00:00.000Z", plugins: [], ...fields });
}

function onlyPlugin(record: ScanRecord): LibraryPlugin {
  const [plugin] = record.plugins;
  if (!plugin) throw new Error("the scan has no plug-in");
  return plugin;
}

describe("currentPlatform", () => {
  it.each([
    ["Win32", "", "Windows"],
    ["", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows"],
    ["MacIntel", "", "macOS"],
    ["", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4) AppleWebKit/605.1.15", "macOS"],
    ["Linux x86_64", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "Linux"],
    ["", "", "Unknown"],
  ])("platform %j with user agent %j is %j", (platform, userAgent, expected) => {
    expect(currentPlatform({ platform, userAgent })).toBe(expected);
  });
});

describe("this computer", () => {
  const linuxWebview = { platform: "Linux x86_64", userAgent: "" };

  it("is the backend's identity, with the webview's platform where the identity names none", () => {
    expect(
      thisComputerOf({ name: "Studio", platform: "linux", machineId: ` ${thisId} ` }, linuxWebview),
    ).toEqual(studio);
    expect(thisComputerOf({ name: "This Mac", platform: "Unknown" }, linuxWebview)).toEqual({
      machineId: "",
      name: "This Computer",
      platform: "Linux",
    });
    expect(thisComputerOf({ name: "Studio", platform: "macOS", machineId: "" }, linuxWebview).platform).toBe(
      "macOS",
    );
  });

  it.each([
    ["its own id", { machineId: thisId, machineName: "Renamed", platform: "Linux" }, studio, true],
    [
      "another id under this computer's name",
      { machineId: otherId, machineName: "Studio", platform: "Linux" },
      studio,
      false,
    ],
    [
      "no id, this name and platform as spelled",
      { machineName: " Studio ", platform: "linux" },
      studio,
      true,
    ],
    ["no id, this name on another platform", { machineName: "Studio", platform: "macOS" }, studio, false],
    ["no id, another name", { machineName: "Old Box", platform: "Linux" }, studio, false],
    [
      "no id, This Mac read as This Computer",
      { machineName: "This Mac", platform: "Linux" },
      { ...studio, name: "This Computer" },
      true,
    ],
    [
      "an id while this computer's is unknown: by name",
      { machineId: otherId, machineName: "Studio", platform: "Linux" },
      { ...studio, machineId: "" },
      true,
    ],
    [
      "an unknown platform equals none",
      { machineName: "Studio", platform: "" },
      { ...studio, platform: "Unknown" },
      false,
    ],
  ])("a scan with %s is this computer's: %s", (_case, fields, computer, expected) => {
    expect(isScanOfThisComputer(scan(fields), computer)).toBe(expected);
  });

  it("its newest scan is chosen by time among its own, the earlier entry winning a tie", () => {
    const older = scan({ id: "older", machineId: thisId, scannedAt: "2025-01-01T00:00:00.000Z" });
    const newer = scan({ id: "newer", machineId: thisId, scannedAt: "2025-03-01T00:00:00.000Z" });
    const twin = scan({
      id: "twin",
      machineName: "Studio",
      platform: "Linux",
      scannedAt: "2025-03-01T00:00:00.000Z",
    });
    const foreign = scan({ id: "foreign", machineId: otherId, scannedAt: "2026-01-01T00:00:00.000Z" });
    expect(latestLocalScan([foreign, older, newer], studio)?.id).toBe("newer");
    expect(latestLocalScan([twin, newer], studio)?.id).toBe("twin");
    expect(latestLocalScan([foreign], studio)).toBeUndefined();
  });
});

describe("the same plug-in", () => {
  it("collects the name keys of the name and of the file names, once each and none empty", () => {
    expect(
      nameKeysOf({
        name: "Pro-Q 3",
        paths: ["/a/Pro-Q 3.vst3", "/a/FabFilter Pro-Q 3.component", "/a/VST3"],
      }),
    ).toEqual(["proq3", "fabfilterproq3"]);
    expect(nameKeysOf({ name: "VST3", path: "/a/Serum.vst3" })).toEqual(["serum"]);
  });

  // Pairs of names and whether they are the same plug-in.
  const pairs: Array<[string, string, boolean]> = [
    ["Pro-Q 3", "Pro-Q 3 (Mono)", true],
    ["Pro-Q 3", "FabFilter Pro-Q 3", false],
    ["Kontakt 7", "NI Kontakt 7 Player", true],
    ["NI Kontakt 7 Player", "Kontakt 7", true],
    ["Valhal", "Valhalla Room", true],
    ["Valha", "Valhalla Room", false],
    ["Room Valhal", "Valhal", true],
    ["Serum", "Serum", true],
    ["Serum", "Serum FX", false],
    ["", "", false],
  ];

  it.each(pairs)("%j and %j are the same: %s", (first, second, expected) => {
    expect(isSamePlugin({ name: first }, { name: second })).toBe(expected);
  });

  it("the installed test finds the same plug-ins in this computer's scan as the pairwise test", () => {
    for (const [first, second, expected] of pairs) {
      const here = scan({ machineId: thisId, plugins: [{ name: "Unrelated Synth" }, { name: second }] });
      const test = installedTest([here], studio);
      expect(test({ name: first, paths: [] }), `${first} against ${second}`).toBe(expected);
    }
  });

  it("the index finds what the pairwise test finds, among names that share long pieces", () => {
    // Keys that share their first pieces, hold one another at the start, middle and end, or differ
    // in length by one character: the cases that an index by pieces could miss or take wrongly.
    const names = [
      "Studio Plugin 0001",
      "Studio Plugin 0002",
      "Studio Plugin 00011",
      "Studio Plugin",
      "Plugin 0001",
      "Big Studio Plugin 0001 Deluxe",
      "Valhal",
      "Valhalla Room",
      "Room Valhal",
      "Valha",
      "Kontakt 7",
      "NI Kontakt 7 Player",
      "Serum",
      "Serum FX",
      "aaaaaaa",
      "aaaaaa",
      "baaaaaab",
    ];
    const plugins = [
      ...names.map((name) => ({ name })),
      { name: "Renamed", paths: ["/vst3/Studio Plugin 0002.vst3"] },
    ];
    const sameAs = samePluginIndex(plugins);
    for (const plugin of [...plugins, { name: "udio Plugin 000" }, { name: "Nothing Like It" }]) {
      const pairwise = plugins.flatMap((other, index) => (isSamePlugin(plugin, other) ? [index] : []));
      expect(sameAs(plugin), plugin.name).toEqual(pairwise);
    }
  });
});

describe("isInstalledHere", () => {
  const echoHere = "/home/me/.vst3/Echo.vst3";
  const thisComputersScan = (holdsEcho: boolean) =>
    scan({
      id: "here",
      machineId: thisId,
      machineName: "Studio",
      platform: "Linux",
      scannedAt: "2025-06-01T00:00:00.000Z",
      plugins: [{ name: holdsEcho ? "Echo" : "Chorus", paths: ["/opt/vst3/Elsewhere.vst3"] }],
    });

  // The old scan is named as this computer is, so that only its machine id tells it apart.
  const cases: Array<{
    kind: "same kind" | "other kind";
    path: "exists" | "absent";
    here: "holds it elsewhere" | "no scan here";
    old: "with id" | "without id";
    installed: boolean;
  }> = [
    { kind: "same kind", path: "exists", here: "holds it elsewhere", old: "with id", installed: true },
    { kind: "same kind", path: "exists", here: "holds it elsewhere", old: "without id", installed: true },
    { kind: "same kind", path: "exists", here: "no scan here", old: "with id", installed: true },
    { kind: "same kind", path: "exists", here: "no scan here", old: "without id", installed: true },
    { kind: "same kind", path: "absent", here: "holds it elsewhere", old: "with id", installed: true },
    { kind: "same kind", path: "absent", here: "holds it elsewhere", old: "without id", installed: true },
    { kind: "same kind", path: "absent", here: "no scan here", old: "with id", installed: false },
    // Without an id, a scan under this computer's name and platform is this computer's own.
    { kind: "same kind", path: "absent", here: "no scan here", old: "without id", installed: true },
    { kind: "other kind", path: "exists", here: "holds it elsewhere", old: "with id", installed: true },
    { kind: "other kind", path: "exists", here: "holds it elsewhere", old: "without id", installed: true },
    { kind: "other kind", path: "exists", here: "no scan here", old: "with id", installed: true },
    { kind: "other kind", path: "exists", here: "no scan here", old: "without id", installed: true },
    { kind: "other kind", path: "absent", here: "holds it elsewhere", old: "with id", installed: true },
    { kind: "other kind", path: "absent", here: "holds it elsewhere", old: "without id", installed: true },
    { kind: "other kind", path: "absent", here: "no scan here", old: "with id", installed: false },
    { kind: "other kind", path: "absent", here: "no scan here", old: "without id", installed: false },
  ];

  it.each(cases)("$kind, path $path, this computer $here, old scan $old: installed $installed", (example) => {
    const oldPath =
      example.kind === "same kind" ? "/home/old/.vst3/Echo.vst3" : "/Library/Audio/Plug-Ins/VST3/Echo.vst3";
    const old = scan({
      id: "old",
      machineName: "Studio",
      platform: example.kind === "same kind" ? "Linux" : "macOS",
      scannedAt: "2025-01-01T00:00:00.000Z",
      plugins: [{ name: "Echo", paths: [oldPath] }],
      ...(example.old === "with id" ? { machineId: otherId } : {}),
    });
    const history = example.here === "holds it elsewhere" ? [old, thisComputersScan(true)] : [old];
    const existing = new Set(example.path === "exists" ? [oldPath] : ["/somewhere/else.vst3"]);
    expect(isInstalledHere(onlyPlugin(old), history, studio, existing)).toBe(example.installed);
    expect(installedTest(history, studio, existing)(onlyPlugin(old))).toBe(example.installed);
  });

  it("on a new computer of the same kind, the old computer's plug-ins are missing until seen here", () => {
    const old = scan({
      id: "old",
      machineName: "Old Box",
      platform: "Linux",
      plugins: [
        { name: "Echo", paths: ["/usr/lib/vst3/Echo.vst3"] },
        { name: "Delay", paths: ["/home/old/.clap/Delay.clap"] },
        { name: "Chorus", paths: ["/home/old/.vst3/Chorus.vst3"] },
      ],
    });
    const installed = (history: ScanRecord[], existing: string[]) => {
      const test = installedTest(history, studio, new Set(existing));
      return old.plugins.map((plugin) => test(plugin));
    };
    expect(installed([old], [])).toEqual([false, false, false]);
    expect(installed([old], ["/usr/lib/vst3/Echo.vst3"])).toEqual([true, false, false]);
    expect(installed([thisComputersScan(false), old], ["/usr/lib/vst3/Echo.vst3"])).toEqual([
      true,
      false,
      true,
    ]);
  });

  it("the plug-ins of this computer's newest scan are judged as copies of them would be", () => {
    const here = scan({
      id: "here",
      machineId: thisId,
      plugins: [
        { name: "Echo", paths: ["/vst3/Echo.vst3"] },
        // Names and file names that leave no name key.
        { name: "VST3", paths: ["/vst3/AU.vst3"] },
        { name: "VST3", paths: ["/vst3/-.vst3"] },
        { name: "VST3", paths: [] },
        { name: "VST3", paths: ["/vst3/Chorus.vst3"] },
      ],
    });
    const test = installedTest([here], studio, new Set(["/vst3/-.vst3"]));
    const asListed = here.plugins.map((plugin) => test(plugin));
    expect(asListed).toEqual([true, false, true, false, true]);
    expect(here.plugins.map((plugin) => test({ ...plugin }))).toEqual(asListed);
  });

  it("an older scan of this computer shows a plug-in installed while its file is there", () => {
    const older = scan({
      id: "older",
      machineId: thisId,
      scannedAt: "2025-01-01T00:00:00.000Z",
      plugins: [{ name: "Echo", paths: [echoHere] }],
    });
    const history = [thisComputersScan(false), older];
    expect(isInstalledHere(onlyPlugin(older), history, studio, new Set([echoHere]))).toBe(true);
    expect(isInstalledHere(onlyPlugin(older), history, studio, new Set())).toBe(false);
    expect(isInstalledHere(onlyPlugin(older), history, studio)).toBe(false);
  });

  it("across platforms, the newest scan of this computer decides by name, not an older one", () => {
    const windows = scan({
      id: "win",
      machineId: otherId,
      platform: "Windows",
      plugins: [{ name: "Kontakt 7", paths: ["C:\\Program Files\\Common Files\\VST3\\Kontakt 7.vst3"] }],
    });
    const olderHere = scan({
      id: "older",
      machineId: thisId,
      scannedAt: "2024-01-01T00:00:00.000Z",
      plugins: [{ name: "Kontakt 7", paths: ["/opt/Kontakt 7.vst3"] }],
    });
    const newerHere = scan({
      id: "newer",
      machineId: thisId,
      scannedAt: "2025-01-01T00:00:00.000Z",
      plugins: [{ name: "NI Kontakt 7 Player", paths: ["/opt/NI Kontakt 7 Player.vst3"] }],
    });
    expect(isInstalledHere(onlyPlugin(windows), [windows, olderHere, newerHere], studio)).toBe(true);
    expect(
      isInstalledHere(onlyPlugin(windows), [windows, olderHere, { ...newerHere, plugins: [] }], studio),
    ).toBe(false);
  });
});

describe("the path check", () => {
  it("asks about each absolute path of a scan once, in order", () => {
    const record = scan({
      plugins: [
        { name: "Echo", paths: ["/a/Echo.vst3", "/a/Echo.clap"] },
        { name: "Echo copy", paths: ["/a/Echo.vst3", "C:\\VST3\\Echo.vst3", "relative/Echo.vst3"] },
        { name: "Delay", paths: ["/b/Delay.so"] },
      ],
    });
    expect(pathsToCheck(record)).toEqual(["/a/Echo.vst3", "/a/Echo.clap", "/b/Delay.so"]);
    expect(pathsToCheck(undefined)).toEqual([]);
  });

  it("asks about at most as many paths as the backend takes", () => {
    const perPlugin = 1000;
    const plugins = Array.from({ length: mostPathsPerCheck / perPlugin + 1 }, (_, plugin) => ({
      name: `P${plugin}`,
      paths: Array.from({ length: perPlugin }, (_, index) => `/p/${plugin * perPlugin + index}.vst3`),
    }));
    const paths = pathsToCheck(scan({ plugins }));
    expect(paths).toHaveLength(mostPathsPerCheck);
    expect(paths.at(-1)).toBe(`/p/${mostPathsPerCheck - 1}.vst3`);
  });

  it.each([
    ["one truth value per path", [true, false, true], ["/a", "/c"]],
    ["only true counts", [true, "yes", 1], ["/a"]],
    ["too few answers", [true, true], undefined],
    ["no list", { 0: true }, undefined],
    ["nothing", null, undefined],
  ])("takes the paths that exist from %s", (_case, answer, expected) => {
    const found = existingPathsFrom(["/a", "/b", "/c"], answer);
    expect(found && [...found]).toEqual(expected);
  });
});
