// How times and scans are named on screen.
import type { ScanRecord, ScanSummary } from "./records";

const timeFormat: Intl.DateTimeFormatOptions = {
  month: "short",
  day: "numeric",
  year: "numeric",
  hour: "numeric",
  minute: "2-digit",
};

/**
 * A stored time in the user's locale and time zone ("Mar 5, 2025, 3:07 PM" in English (US));
 * "Not scanned yet" for an empty time. A text that is no time is shown as it stands.
 * `locale` and `timeZone` default to the user's own.
 */
export function formatDisplayTime(
  time: string | null | undefined,
  locale?: string,
  timeZone?: string,
): string {
  if (!time) return "Not scanned yet";
  const instant = new Date(time);
  if (Number.isNaN(instant.getTime())) return time;
  return new Intl.DateTimeFormat(locale, { ...timeFormat, timeZone }).format(instant);
}

/** A scan's label in lists: its time, its computer and its plug-in count, joined by " · ". */
export function scanLabel(scan: ScanRecord | ScanSummary, locale?: string, timeZone?: string): string {
  const count =
    "pluginCount" in scan ? scan.pluginCount : Array.isArray(scan.plugins) ? scan.plugins.length : 0;
  return [formatDisplayTime(scan.scannedAt, locale, timeZone), scan.machineName, `${count} plugins`].join(
    " · ",
  );
}
