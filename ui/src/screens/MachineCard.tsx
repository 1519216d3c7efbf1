// The machine card: which computer the active scan shows, the scan history and its inline status.
// The scans made on this computer carry a quiet mark, in the card and in the history list.
import { Trash2 } from "lucide-react";
import { scanLabel } from "../library/display_time";
import { isScanOfThisComputer, thisComputerOf } from "../library/installed";
import type { ScanSummary } from "../library/records";
import { normalizeMachineName, normalizePlatform } from "../library/records";
import { useApp } from "./use_app";

const thisComputerMark = "This computer";

function historyEntryLabel(scan: ScanSummary, ofThisComputer: boolean): string {
  return ofThisComputer ? `${scanLabel(scan)} · ${thisComputerMark}` : scanLabel(scan);
}

export function MachineCard() {
  const history = useApp((state) => state.library.history);
  const activeScanId = useApp((state) => state.library.activeScanId);
  const machine = useApp((state) => state.library.machine);
  const scanNotice = useApp((state) => state.library.scanNotice);
  const syncStatus = useApp((state) => state.account.syncStatus);
  const chooseScan = useApp((state) => state.library.chooseScan);
  const requestScanDeletion = useApp((state) => state.dialogs.requestScanDeletion);
  const openExport = useApp((state) => state.libraryFiles.openExport);
  const startImport = useApp((state) => state.libraryFiles.startImport);
  const importing = useApp((state) => state.libraryFiles.importing);
  const openComparison = useApp((state) => state.libraryFiles.openComparison);
  const activeScan = activeScanId ? history.find((scan) => scan.id === activeScanId) : undefined;
  const machineName = normalizeMachineName(activeScan?.machineName ?? machine.name);
  const platform = normalizePlatform(activeScan?.platform ?? machine.platform);
  const inlineStatus = scanNotice || syncStatus;
  const notesLocked = useApp(
    (state) => state.account.session !== null && state.account.noteKey.status === "locked",
  );
  const openNoteKeyDialog = useApp((state) => state.account.openNoteKeyDialog);
  const computer = thisComputerOf(machine);
  const ofThisComputer = (scan: ScanSummary) => isScanOfThisComputer(scan, computer);

  return (
    <section className="machine-card card" aria-label="Current scan">
      <div className="machine-card__main">
        <div className="machine-card__identity">
          <div className="machine-card__avatar" aria-hidden="true">
            {machineName.charAt(0).toUpperCase()}
          </div>
          <div>
            <div className="eyebrow">Current scan</div>
            <h2 className="machine-card__name">{machineName}</h2>
            <div className="machine-card__platform">
              {platform}
              {activeScan && ofThisComputer(activeScan) && (
                <span className="tag machine-card__this-computer">{thisComputerMark}</span>
              )}
            </div>
          </div>
        </div>
        <div className="machine-card__history">
          <label className="field__label" htmlFor="scan-history-select">
            Scan history
          </label>
          <div className="machine-card__history-row">
            <select
              id="scan-history-select"
              data-focus-target="scan-history"
              disabled={history.length === 0}
              value={history.length === 0 ? "" : activeScanId}
              onChange={(event) => chooseScan(event.target.value)}
            >
              {history.length === 0 ? (
                <option value="">No scans yet</option>
              ) : (
                history.map((scan) => (
                  <option key={scan.id} value={scan.id}>
                    {historyEntryLabel(scan, ofThisComputer(scan))}
                  </option>
                ))
              )}
            </select>
            <button
              type="button"
              className="icon-button icon-button--danger"
              title="Delete selected scan"
              aria-label="Delete selected scan"
              disabled={!activeScanId || history.length === 0}
              onClick={requestScanDeletion}
            >
              <Trash2 size={16} aria-hidden="true" />
            </button>
          </div>
          <div className="machine-card__history-actions">
            <button
              type="button"
              className="button button--secondary button--small"
              disabled={history.length === 0}
              onClick={openExport}
            >
              Export...
            </button>
            <button
              type="button"
              className="button button--secondary button--small"
              aria-disabled={importing}
              onClick={() => void startImport()}
            >
              Import...
            </button>
            <button
              type="button"
              className="button button--secondary button--small"
              disabled={history.length < 2}
              onClick={() => void openComparison()}
            >
              Compare with...
            </button>
          </div>
        </div>
      </div>
      {inlineStatus && (
        <p className="machine-card__status" role="status">
          {inlineStatus}
        </p>
      )}
      {notesLocked && (
        <button
          type="button"
          className="button button--secondary button--small"
          onClick={() => openNoteKeyDialog("unlock")}
        >
          Unlock cloud notes
        </button>
      )}
    </section>
  );
}
