// Vendors as the library shows them: placeholders, the display vendor, vendor groups and the
// initials that stand in for a missing icon.
import type { LibraryPlugin } from "./records";
import { unknownVendor } from "./records";
import { textOf } from "./values";

const realShortVendors = new Set([
  "LANDR",
  "UVI",
  "UJAM",
  "KORG",
  "AKAI",
  "ROLI",
  "XLN",
  "HOFA",
  "MAAT",
  "MOK",
]);

/** Whether a vendor text is no real vendor: empty, "Unknown vendor", "Manu", or a short capital code. */
export function isPlaceholderVendor(vendor: string): boolean {
  const text = textOf(vendor).trim();
  if (text === "" || text === unknownVendor || text.toLowerCase() === "manu") return true;
  return /^[A-Z0-9]{3,5}$/.test(text) && !realShortVendors.has(text);
}

/** The vendor a plug-in shows and is grouped under. */
export function displayVendor(plugin: Partial<LibraryPlugin>): string {
  return textOf(plugin.manualVendor) || textOf(plugin.vendor) || textOf(plugin.vendorDomain) || unknownVendor;
}

/** The vendor a plug-in had before any edit: the scanner's, which a vendor reset brings back. */
export function vendorBeforeEdits(plugin: LibraryPlugin): string {
  return (
    [plugin.originalVendor, plugin.rawVendor, plugin.vendor].find((vendor) => vendor !== "") || unknownVendor
  );
}

/** The plug-ins of one display vendor. */
export interface VendorGroup {
  name: string;
  domain: string;
  plugins: LibraryPlugin[];
}

/**
 * The plug-ins grouped by display vendor without regard to case, groups sorted by name in the
 * user's locale with "Unknown vendor" last; plug-ins keep their order within a group.
 */
export function groupByVendor(plugins: readonly LibraryPlugin[]): VendorGroup[] {
  const groups = new Map<string, VendorGroup>();
  for (const plugin of plugins) {
    const vendor = displayVendor(plugin);
    const key = vendor.toLowerCase();
    let group = groups.get(key);
    if (!group) {
      group = { name: vendor, domain: textOf(plugin.vendorDomain), plugins: [] };
      groups.set(key, group);
    }
    group.plugins.push(plugin);
  }
  // A collator takes a moment to make the first time, and the first window with nothing scanned
  // has nothing to sort.
  if (groups.size < 2) return [...groups.values()];
  const collator = new Intl.Collator();
  return [...groups.values()].sort((left, right) => {
    const leftUnknown = left.name === unknownVendor;
    const rightUnknown = right.name === unknownVendor;
    if (leftUnknown !== rightUnknown) return leftUnknown ? 1 : -1;
    return collator.compare(left.name, right.name);
  });
}

/** One or two capital letters or digits standing for a label (a vendor or a domain); "?" for none. */
export function vendorBadge(label: string): string {
  const text = (textOf(label) || "?").replace("https://", "").replace("http://", "").replace("www.", "");
  const firstPart = text.split(".")[0] ?? "";
  const badge = firstPart
    .replace(/[^A-Za-z0-9]/g, "")
    .slice(0, 2)
    .toUpperCase();
  return badge === "" ? "?" : badge;
}
