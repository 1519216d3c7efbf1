import { describe, expect, it } from "vitest";
import {
  currentPlatform,
  installedTest,
  isInstalledHere,
  isSamePlugin,
  isScanOfThisComputer,
  latestLocalScan,
  looksLocalPath,
  nameKeysOf,
} from "../installed";
import type { LibraryPlugin, ScanRecord } from "../records";
import { normalizeScan } from "../records";

function scan(
  id: string,
  platform: string,
  scannedAt: string,
  plugins: Array<{ name: string; paths: string[] }>,
): ScanRecord {
  return normalizeScan({ id, platform, scannedAt, plugins });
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

describe("looksLocalPath", () => {
  it.each([
    ["macOS", "/Library/Audio/Plug-Ins/VST3/A.vst3", true],
    ["macOS", "/Users/me/Library/Audio/Plug-Ins/Components/A.component", true],
    ["macOS", "/Volumes/Old/Library/A.vst3", false],
    ["macOS", "C:\\Program Files\\Common Files\\VST3\\A.vst3", false],
    ["Windows", "C:\\Program Files\\Common Files\\VST3\\A.vst3", true],
    ["Windows", "D:/Plugins/A.dll", true],
    ["Windows", "\\\\server\\share\\Program Files\\A.dll", true],
    ["Windows", "/Library/Audio/Plug-Ins/VST3/A.vst3", false],
    ["Linux", "/usr/lib/vst3/A.vst3", true],
    ["Linux", "/home/me/.clap/B.clap", true],
    ["Linux", "/Volumes/Old/A.vst3", false],
    ["Linux", "/Library/Audio/Plug-Ins/VST3/A.vst3", false],
    ["Linux", "/Users/me/Library/Audio/Plug-Ins/Components/A.component", false],
    ["Linux", "C:\\Program Files\\Common Files\\VST3\\A.vst3", false],
    ["Linux", "\\\\server\\share\\A.dll", false],
    ["Unknown", "anything", true],
  ])("on %s, %j looks local: %s", (platform, path, expected) => {
    expect(looksLocalPath(path, platform)).toBe(expected);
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

  it("counts a shared key, or a key of six or more characters inside the other", () => {
    expect(isSamePlugin({ name: "Pro-Q 3" }, { name: "Pro-Q 3 (Mono)" })).toBe(true);
    expect(isSamePlugin({ name: "Pro-Q 3" }, { name: "FabFilter Pro-Q 3" })).toBe(false);
    expect(isSamePlugin({ name: "Kontakt 7" }, { name: "NI Kontakt 7 Player" })).toBe(true);
    expect(isSamePlugin({ name: "" }, { name: "" })).toBe(false);
  });
});

describe("isInstalledHere", () => {
  const otherMac = scan("other", "macOS", "2025-01-01T00:00:00.000Z", [
    { name: "Pro-Q 3", paths: ["/Library/Audio/Plug-Ins/VST3/Pro-Q 3.vst3"] },
    { name: "Serum", paths: ["/Volumes/Backup/Serum.vst3"] },
  ]);
  const windowsScan = scan("win", "Windows", "2025-02-01T00:00:00.000Z", [
    { name: "Kontakt 7", paths: ["C:\\Program Files\\Common Files\\VST3\\Kontakt 7.vst3"] },
    { name: "Pro-Q 3", paths: ["C:\\Program Files\\Common Files\\VST3\\Pro-Q 3.vst3"] },
    { name: "Diva", paths: ["C:\\Program Files\\Common Files\\VST3\\Diva.vst3"] },
  ]);
  const olderLocal = scan("old-here", "macOS", "2024-06-01T00:00:00.000Z", [
    { name: "Diva", paths: ["/Library/Audio/Plug-Ins/VST3/Diva.vst3"] },
  ]);
  const newestLocal = scan("here", "macOS", "2025-03-01T00:00:00.000Z", [
    { name: "FabFilter Pro-Q 3", paths: ["/Library/Audio/Plug-Ins/VST3/FabFilter Pro-Q 3.vst3"] },
    { name: "Kontakt 7 Player", paths: ["/Library/Audio/Plug-Ins/Components/Kontakt 7 Player.component"] },
  ]);
  const history = [windowsScan, otherMac, olderLocal, newestLocal];

  it("on a Mac, a plug-in with a path under /Library/ is installed even from another Mac's scan", () => {
    const [proQ, serum] = otherMac.plugins as [LibraryPlugin, LibraryPlugin];
    expect(isInstalledHere(proQ, history, "macOS")).toBe(true);
    expect(isInstalledHere(serum, [], "macOS")).toBe(false);
  });

  it("a Windows plug-in is installed when the newest Mac scan holds it at a local path", () => {
    const [kontakt, proQ, diva] = windowsScan.plugins as [LibraryPlugin, LibraryPlugin, LibraryPlugin];
    expect(isInstalledHere(kontakt, history, "macOS")).toBe(true);
    expect(isInstalledHere(proQ, history, "macOS")).toBe(false);
    expect(isInstalledHere(diva, history, "macOS")).toBe(false);
  });

  it("installedTest answers as isInstalledHere for every plug-in", () => {
    const test = installedTest(history, "macOS");
    for (const plugin of [...windowsScan.plugins, ...otherMac.plugins]) {
      expect(test(plugin)).toBe(isInstalledHere(plugin, history, "macOS"));
    }
  });

  it("the newest scan of this computer is chosen by time, the earlier entry winning a tie", () => {
    expect(latestLocalScan(history, "macOS")?.id).toBe("here");
    const twin = scan("twin", "macOS", "2025-03-01T00:00:00.000Z", []);
    expect(latestLocalScan([twin, newestLocal], "macOS")?.id).toBe("twin");
    expect(latestLocalScan([windowsScan], "macOS")).toBeUndefined();
  });

  it("a scan counts as this computer's by its platform or by a local path", () => {
    expect(isScanOfThisComputer(scan("x", "mac os", "", []), "macOS")).toBe(true);
    expect(
      isScanOfThisComputer(scan("x", "Windows", "", [{ name: "A", paths: ["/Users/me/A.vst3"] }]), "macOS"),
    ).toBe(true);
    expect(isScanOfThisComputer(scan("x", "Unknown", "", []), "Unknown")).toBe(false);
  });

  it("on Linux, a Mac's plug-ins are missing unless this computer's newest scan holds them", () => {
    const linuxScan = scan("linux", "Linux", "2025-04-01T00:00:00.000Z", [
      { name: "Pro-Q 3", paths: ["/home/me/.vst3/Pro-Q 3.vst3"] },
    ]);
    const [proQ, serum] = otherMac.plugins as [LibraryPlugin, LibraryPlugin];
    expect(isInstalledHere(proQ, [otherMac], "Linux")).toBe(false);
    expect(isInstalledHere(proQ, [otherMac, linuxScan], "Linux")).toBe(true);
    expect(isInstalledHere(serum, [otherMac, linuxScan], "Linux")).toBe(false);
  });

  it("with no scan of this computer, a plug-in without a local path is not installed", () => {
    const kontakt = windowsScan.plugins[0] as LibraryPlugin;
    expect(isInstalledHere(kontakt, [windowsScan], "macOS")).toBe(false);
  });
});
