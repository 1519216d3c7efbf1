// The changes made on this computer and on another one that wait for the user's choice: each note
// opens its dialog, where both versions show side by side; each scan says what differs and offers
// both versions here.
import { scanLabel } from "../library/display_time";
import { noteTitleOf } from "../library/note_titles";
import { scanDifferences } from "../library/scan_sync_state";
import { conflictsText } from "../library/sync_status";
import { useApp } from "./use_app";

export function CloudChoices() {
  const noteConflicts = useApp((state) => state.notes.sync.conflicts);
  const scanConflicts = useApp((state) => state.account.scanSync.conflicts);
  const history = useApp((state) => state.library.history);
  const heldScans = useApp((state) => state.library.heldScans);
  const activeScanId = useApp((state) => state.library.activeScanId);
  const openConflict = useApp((state) => state.notes.openConflict);
  const keepScanVersion = useApp((state) => state.account.keepScanVersion);
  const takeOtherScanVersion = useApp((state) => state.account.takeOtherScanVersion);
  const noteKeys = Object.keys(noteConflicts).sort();
  const scans = history.filter((scan) => scan.id in scanConflicts);
  if (noteKeys.length === 0 && scans.length === 0) return null;
  return (
    <section className="cloud-choices card" aria-labelledby="cloud-choices-heading">
      <div className="eyebrow">Changed on another computer</div>
      <h2 id="cloud-choices-heading" className="cloud-choices__heading">
        {conflictsText(noteKeys.length, scans.length)}
      </h2>
      <p className="cloud-choices__text">Both versions are kept until you choose one.</p>
      <ul className="cloud-choices__list">
        {noteKeys.map((key) => {
          const { kind, title } = noteTitleOf(key, heldScans, activeScanId);
          return (
            <li key={key} className="cloud-choices__item">
              <span>
                {kind === "vendor" ? "Vendor note: " : "Plugin note: "}
                <strong>{title}</strong>
              </span>
              <button
                type="button"
                className="button button--secondary button--small"
                onClick={() => openConflict(key)}
              >
                Compare versions
              </button>
            </li>
          );
        })}
        {scans.map((scan) => {
          const conflict = scanConflicts[scan.id];
          if (!conflict) return null;
          // Held whole as soon as it waits for a choice; until it is read, no differences show.
          const here = heldScans.find((held) => held.id === scan.id);
          return (
            <li key={scan.id} className="cloud-choices__item cloud-choices__item--scan">
              <div>
                <span>
                  Scan: <strong>{scanLabel(scan)}</strong>
                </span>
                <ul className="cloud-choices__differences">
                  {(here ? scanDifferences(here, conflict.scan) : []).map((difference) => (
                    <li key={difference}>{difference}</li>
                  ))}
                </ul>
              </div>
              <div className="cloud-choices__buttons">
                <button
                  type="button"
                  className="button button--secondary button--small"
                  onClick={() => void takeOtherScanVersion(scan.id)}
                >
                  Use the other version
                </button>
                <button
                  type="button"
                  className="button button--primary button--small"
                  onClick={() => keepScanVersion(scan.id)}
                >
                  Keep this version
                </button>
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
