// The package manager as a way back: on a Linux computer whose distribution family can install
// the packages that a scan recorded, a missing plug-in comes back with one command. Only the
// families listed here get a command; any other computer keeps the maker's-site plan.
import type { LibraryPlugin } from "./records";
import { asRecord, textList, textOf } from "./values";

/** The wizard's name for the method. */
export const packageManagerMethod = "Package manager";

/** How a plug-in, or every missing plug-in, comes back through the package manager. */
export interface PackageInstall {
  method: typeof packageManagerMethod;
  /** The packages to install: valid names only, sorted, each once. */
  packages: string[];
  /** The whole command to copy into a terminal. */
  command: string;
}

/** The install command of each distribution family that the backend can tell, by family name. */
const installCommands: Readonly<Record<string, string>> = {
  debian: "sudo apt install",
};

/**
 * Whether a text is a Debian package name: lower-case letters, digits and "+-.", at least two
 * characters, beginning with a letter or a digit. A scan may come from the cloud, and what lands
 * in a command that the user pastes into a terminal must not be able to say anything else.
 */
export function isDebianPackageName(name: string): boolean {
  return /^[a-z0-9][a-z0-9+.-]+$/.test(name);
}

/** The family the machine identity names, in lower case; empty when it names none. */
export function distributionFamilyOf(machine: unknown): string {
  return textOf(asRecord(machine).distribution_family).trim().toLowerCase();
}

/** Whether this computer's package manager can bring plug-ins back. */
export function canInstallPackages(family: string): boolean {
  return Object.hasOwn(installCommands, family);
}

/** The valid package names among the given, sorted by their characters, each once. */
export function installablePackages(packages: readonly string[]): string[] {
  const valid = packages.filter(isDebianPackageName);
  return [...new Set(valid)].sort((left, right) => (left < right ? -1 : left > right ? 1 : 0));
}

function installOf(packages: readonly string[], family: string): PackageInstall | null {
  if (!canInstallPackages(family)) return null;
  const names = installablePackages(packages);
  if (names.length === 0) return null;
  return {
    method: packageManagerMethod,
    packages: names,
    command: `${installCommands[family]} ${names.join(" ")}`,
  };
}

/**
 * The package-manager way back for one plug-in: every package that brought one of its formats.
 * Null when the plug-in has no installable package or this computer's family has no command.
 */
export function packageInstallFor(
  plugin: Pick<LibraryPlugin, "packages">,
  family: string,
): PackageInstall | null {
  return installOf(textList(asRecord(plugin).packages), family);
}

/**
 * The one command for "Reinstall All": every package of the given missing plug-ins, sorted, each
 * once. Null when none of them has a package or this computer's family has no command.
 */
export function packageInstallForAll(
  plugins: readonly Pick<LibraryPlugin, "packages">[],
  family: string,
): PackageInstall | null {
  return installOf(
    plugins.flatMap((plugin) => textList(asRecord(plugin).packages)),
    family,
  );
}
