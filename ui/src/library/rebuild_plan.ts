// What the wizard reads from a rebuild plan: the method, the manager, the licensing flags, the
// steps and the notes. Members are read under either spelling, because plans come from the
// service as it stands and from the cache of earlier versions.
import { asRecord, firstText, isPresent, textOf } from "./values";

/** The install method in words: underscores become spaces, each word starts with a capital. */
export function planMethodText(plan: unknown): string {
  const method = firstText(asRecord(plan), "rebuildMethod", "rebuild_method") || "unknown";
  return method
    .replaceAll("_", " ")
    .split(" ")
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(" ");
}

/** The recommended installer or manager application; empty when the plan names none. */
export function planManagerName(plan: unknown): string {
  return firstText(asRecord(plan), "managerName", "manager_name");
}

const planFlagTable = [
  { names: ["requiresLogin", "requires_login"], label: "Account login required" },
  { names: ["requiresIlok", "requires_ilok"], label: "iLok may be required" },
  { names: ["requiresLicenseManager", "requires_license_manager"], label: "License manager required" },
] as const;

/** The labels of the licensing flags that the plan sets, in a fixed order. */
export function planFlags(plan: unknown): string[] {
  const source = asRecord(plan);
  return planFlagTable
    .filter((flag) => flag.names.some((name) => isPresent(source[name])))
    .map((flag) => flag.label);
}

/** The plan's steps as texts, all of them or only the first `limit`. */
export function planSteps(plan: unknown, limit = Number.POSITIVE_INFINITY): string[] {
  const steps = asRecord(plan).steps;
  if (!Array.isArray(steps)) return [];
  return steps.slice(0, limit).map((step) => textOf(step));
}

/** The plan's free notes; empty when there are none. */
export function planNotes(plan: unknown): string {
  return textOf(asRecord(plan).notes);
}

/** The link of the single-mode "Download": `downloadUrl`, else `download_url`, as stored. */
export function planStoredDownloadUrl(plan: unknown): string {
  const source = asRecord(plan);
  return textOf(source.downloadUrl) || textOf(source.download_url);
}
