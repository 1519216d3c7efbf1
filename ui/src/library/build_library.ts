// Turns the scanner's records (one per plug-in file or bundle) into the library of one scan: one
// entry per plug-in with its formats, versions, paths and packages, its best name and vendor,
// sorted by name.
import { settings } from "../settings";
import type { MachineIdentity } from "./backend_records";
import { currentIsoTime } from "./clock";
import { webSearchUrl } from "./links";
import { fileNameFromPath, groupKey, pickName, stripVendorPrefix } from "./names";
import type { LibraryPlugin } from "./records";
import { normalizeLibraryPlugin, unknownPluginName, unknownVendor } from "./records";
import { asRecord, numberOf, textList, textOf } from "./values";
import { isPlaceholderVendor } from "./vendors";

/** The vendor information of one scanner record. */
export interface VendorChoice {
  vendor: string;
  vendorDomain: string;
  reinstallUrl: string;
}

/** The scanner record's vendor, domain and link, except for the maker's own plug-ins. */
export function applyBrandRule(record: {
  name?: unknown;
  path?: unknown;
  [member: string]: unknown;
}): VendorChoice {
  const name = textOf(record.name);
  const path = textOf(record.path);
  const haystack = `${name} ${path}`.toLowerCase();
  if (["quorvin plugins", "qvx-12", "trelm"].some((mark) => haystack.includes(mark))) {
    return {
      vendor: "Quorvin Plugins",
      vendorDomain: "",
      reinstallUrl: webSearchUrl("Quorvin Plugins", name || fileNameFromPath(path)),
    };
  }
  return {
    vendor: textOf(record.vendor) || unknownVendor,
    vendorDomain: textOf(record.vendor_domain),
    reinstallUrl: textOf(record.reinstall_url),
  };
}
function sourcesOf(record: Record<string, unknown>): string[] | undefined {
  if (Array.isArray(record.vendor_sources)) return textList(record.vendor_sources);
  if (Array.isArray(record.vendorSources)) return textList(record.vendorSources);
  return undefined;
}

function confidenceOf(record: Record<string, unknown>): number {
  return numberOf(record.vendor_confidence) ?? numberOf(record.vendorConfidence) ?? 0;
}

function addOnce(list: string[], value: string): void {
  if (value !== "" && !list.includes(value)) list.push(value);
}

/**
 * The library of one scan from the scanner's records, for the computer that was scanned. Records of
 * one plug-in (the same group key) are merged; the result is sorted by name with `compare` (the
 * user's locale by default). `now` is the time stamped on every plug-in.
 */
export function buildLibrary(
  records: readonly unknown[],
  machine: MachineIdentity,
  now: string = currentIsoTime(),
  compare: (left: string, right: string) => number = new Intl.Collator().compare,
): LibraryPlugin[] {
  const library = new Map<string, LibraryPlugin>();
  const storeSearch = `${settings.storeDomain}/search`;
  for (const item of records) {
    const record = asRecord(item);
    const fileName = fileNameFromPath(textOf(record.path));
    const name = stripVendorPrefix(textOf(record.name) || fileName || unknownPluginName);
    const key = groupKey(record);
    const brand = applyBrandRule(record);
    const vendor = isPlaceholderVendor(brand.vendor) ? unknownVendor : brand.vendor;
    const confidence = confidenceOf(record);
    const rawVendor = textOf(record.raw_vendor) || textOf(record.rawVendor);
    let plugin = library.get(key);
    if (!plugin) {
      plugin = {
        name,
        vendor,
        manualVendor: "",
        originalVendor: "",
        vendorDomain: brand.vendorDomain,
        reinstallUrl: brand.reinstallUrl || webSearchUrl(vendor, name),
        vendorConfidence: confidence,
        vendorSources: sourcesOf(record) ?? [],
        rawVendor,
        machineName: textOf(machine?.name),
        platform: textOf(machine?.platform),
        lastScannedAt: now,
        versions: [],
        formats: [],
        paths: [],
        packages: [],
      };
      library.set(key, plugin);
    } else {
      plugin.name = pickName(plugin.name, name);
      if (plugin.vendorDomain === "" && brand.vendorDomain !== "") plugin.vendorDomain = brand.vendorDomain;
      if (isPlaceholderVendor(plugin.vendor) && !isPlaceholderVendor(vendor)) plugin.vendor = vendor;
      if (confidence > plugin.vendorConfidence) {
        plugin.vendorConfidence = confidence;
        plugin.vendorSources = sourcesOf(record) ?? plugin.vendorSources;
        plugin.rawVendor = rawVendor || plugin.rawVendor;
      }
      if (plugin.reinstallUrl.includes(storeSearch) && !isPlaceholderVendor(plugin.vendor)) {
        plugin.reinstallUrl = webSearchUrl(plugin.vendor, plugin.name);
      }
    }
    const version = textOf(record.version);
    if (version !== "Unknown") addOnce(plugin.versions, version);
    addOnce(plugin.formats, textOf(record.format));
    addOnce(plugin.paths, textOf(record.path));
    addOnce(plugin.packages, textOf(record.package));
  }
  return [...library.values()]
    .map(normalizeLibraryPlugin)
    .sort((left, right) => compare(left.name, right.name));
}
