// What changed between two scans of the history: plug-ins added, removed and with another version,
// grouped by vendor with counts.
import { useId } from "react";
import type { ScanComparison } from "../../host";
import { scanLabel } from "../../library/display_time";
import { scanDiffSummary } from "../../library/scan_diff";
import type { ComparisonState } from "../../store/library_files/state";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

type VendorChanges = ScanComparison["vendors"][number];

function versionsOf(versions: readonly string[]): string {
  return versions.length > 0 ? versions.join(", ") : "Unknown";
}

function vendorCount(vendor: VendorChanges): number {
  return vendor.added.length + vendor.removed.length + vendor.changed.length;
}

function VendorChangesSection({ vendor }: { vendor: VendorChanges }) {
  const headingId = useId();
  const count = vendorCount(vendor);
  return (
    <section className="comparison__vendor" aria-labelledby={headingId}>
      <h3 id={headingId} className="comparison__vendor-name">
        {vendor.vendor}{" "}
        <span className="comparison__count">{`${count} ${count === 1 ? "change" : "changes"}`}</span>
      </h3>
      <ul className="comparison__list">
        {vendor.added.map((plugin, index) => (
          // biome-ignore lint/suspicious/noArrayIndexKey: the list is drawn whole for each comparison
          <li key={`added-${index}`}>
            <span className="tag comparison__kind comparison__kind--added">Added</span> {plugin.name}{" "}
            <span className="comparison__detail">{versionsOf(plugin.versions)}</span>
          </li>
        ))}
        {vendor.removed.map((plugin, index) => (
          // biome-ignore lint/suspicious/noArrayIndexKey: the list is drawn whole for each comparison
          <li key={`removed-${index}`}>
            <span className="tag comparison__kind comparison__kind--removed">Removed</span> {plugin.name}{" "}
            <span className="comparison__detail">{versionsOf(plugin.versions)}</span>
          </li>
        ))}
        {vendor.changed.map((plugin, index) => (
          // biome-ignore lint/suspicious/noArrayIndexKey: the list is drawn whole for each comparison
          <li key={`changed-${index}`}>
            <span className="tag comparison__kind">Version changed</span> {plugin.name}{" "}
            <span className="comparison__detail">
              {`${versionsOf(plugin.fromVersions)} → ${versionsOf(plugin.toVersions)}`}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function CompareScansDialog({ comparison }: { comparison: ComparisonState }) {
  const history = useApp((state) => state.library.history);
  const chooseCompared = useApp((state) => state.libraryFiles.chooseCompared);
  const closeComparison = useApp((state) => state.libraryFiles.closeComparison);
  const { result } = comparison;
  const scanChoices = history.map((scan) => (
    <option key={scan.id} value={scan.id}>
      {scanLabel(scan)}
    </option>
  ));
  return (
    <Dialog labelledBy="compare-scans-heading" onCancel={closeComparison} className="dialog--wide comparison">
      <div className="dialog__symbol" aria-hidden="true">
        ⇄
      </div>
      <h2 id="compare-scans-heading" className="dialog__heading">
        Compare scans
      </h2>
      <div className="comparison__choices">
        <div className="field">
          <label className="field__label" htmlFor="compare-older-scan">
            Older scan
          </label>
          <select
            id="compare-older-scan"
            value={comparison.olderScanId}
            data-autofocus
            onChange={(event) => void chooseCompared({ olderScanId: event.target.value })}
          >
            {scanChoices}
          </select>
        </div>
        <div className="field">
          <label className="field__label" htmlFor="compare-newer-scan">
            Newer scan
          </label>
          <select
            id="compare-newer-scan"
            value={comparison.newerScanId}
            onChange={(event) => void chooseCompared({ newerScanId: event.target.value })}
          >
            {scanChoices}
          </select>
        </div>
      </div>
      <div className="comparison__outcome" role="status">
        {comparison.busy && <p className="dialog__text">Comparing...</p>}
        {comparison.message && <p className="dialog__message">{comparison.message}</p>}
        {result && !comparison.busy && (
          <p className="comparison__summary">
            {result.vendors.length === 0
              ? "No changes between these scans."
              : `${scanDiffSummary(result.counts)}.`}
          </p>
        )}
      </div>
      {result && !comparison.busy && result.vendors.length > 0 && (
        <div className="comparison__vendors">
          {result.vendors.map((vendor) => (
            <VendorChangesSection key={vendor.vendor} vendor={vendor} />
          ))}
        </div>
      )}
      <div className="dialog__buttons">
        <button type="button" className="button button--primary" onClick={closeComparison}>
          Close
        </button>
      </div>
    </Dialog>
  );
}
