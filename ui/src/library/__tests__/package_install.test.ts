import { describe, expect, it } from "vitest";
import {
  distributionFamilyOf,
  isDebianPackageName,
  packageInstallFor,
  packageInstallForAll,
} from "../package_install";

describe("the package manager for one missing plug-in", () => {
  it("gives the method and the apt command on a computer of the Debian family", () => {
    expect(packageInstallFor({ packages: ["x42-plugins"] }, "debian")).toEqual({
      method: "Package manager",
      packages: ["x42-plugins"],
      command: "sudo apt install x42-plugins",
    });
  });

  it("installs every package that brought one of the plug-in's formats, sorted", () => {
    expect(
      packageInstallFor({ packages: ["dragonfly-reverb-vst", "dragonfly-reverb-lv2"] }, "debian")?.command,
    ).toBe("sudo apt install dragonfly-reverb-lv2 dragonfly-reverb-vst");
  });

  it.each([
    ["a plug-in without a package", [], "debian"],
    ["a computer of another family", ["x42-plugins"], "fedora"],
    ["a computer whose family is unknown", ["x42-plugins"], ""],
    ["a name that is not a package name", ["x42-plugins; rm -rf ~"], "debian"],
  ])("gives no command for %s", (_case, packages, family) => {
    expect(packageInstallFor({ packages }, family)).toBeNull();
  });
});

describe("the one command for Reinstall All", () => {
  it("installs every package of the missing plug-ins, sorted and each once", () => {
    const install = packageInstallForAll(
      [
        { packages: ["zam-plugins"] },
        { packages: [] },
        { packages: ["x42-plugins", "calf-plugins"] },
        { packages: ["zam-plugins"] },
      ],
      "debian",
    );
    expect(install).toEqual({
      method: "Package manager",
      packages: ["calf-plugins", "x42-plugins", "zam-plugins"],
      command: "sudo apt install calf-plugins x42-plugins zam-plugins",
    });
  });

  it("leaves out names that could say anything else in a terminal, and is null when none is left", () => {
    const plugins = [{ packages: ["lsp-plugins-lv2", "$(reboot)", "Calf", "-y", "a"] }];
    expect(packageInstallForAll(plugins, "debian")?.command).toBe("sudo apt install lsp-plugins-lv2");
    expect(packageInstallForAll([{ packages: ["`id`"] }, { packages: [] }], "debian")).toBeNull();
  });
});

describe("package names and families", () => {
  it.each([
    ["x42-plugins", true],
    ["libstdc++6", true],
    ["g++-12", true],
    ["0ad", true],
    ["a", false],
    ["-y", false],
    ["Calf", false],
    ["foo bar", false],
    ["foo;id", false],
    ["foo\nbar", false],
  ])("%j is a Debian package name: %s", (name, valid) => {
    expect(isDebianPackageName(name)).toBe(valid);
  });

  it("reads the family of the machine identity in lower case, empty when it names none", () => {
    expect(distributionFamilyOf({ name: "Studio", platform: "Linux", distribution_family: " Debian " })).toBe(
      "debian",
    );
    expect(distributionFamilyOf({ name: "Studio Mac", platform: "macOS" })).toBe("");
    expect(distributionFamilyOf(null)).toBe("");
  });
});
