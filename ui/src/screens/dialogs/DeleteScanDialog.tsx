// Asks before a scan leaves the history.
import { Trash2 } from "lucide-react";
import { scanLabel } from "../../library/display_time";
import type { ScanSummary } from "../../library/records";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

export function DeleteScanDialog({ scan }: { scan: ScanSummary }) {
  const cancelScanDeletion = useApp((state) => state.dialogs.cancelScanDeletion);
  const confirmScanDeletion = useApp((state) => state.dialogs.confirmScanDeletion);
  return (
    <Dialog labelledBy="delete-scan-heading" onCancel={cancelScanDeletion}>
      <div className="dialog__symbol dialog__symbol--danger" aria-hidden="true">
        <Trash2 size={22} />
      </div>
      <h2 id="delete-scan-heading" className="dialog__heading">
        Delete this scan?
      </h2>
      <p className="dialog__text">
        This removes the saved scan from Rackward history. It does not delete any plugin files.
      </p>
      <div className="preview">{scanLabel(scan)}</div>
      <div className="dialog__buttons">
        <button type="button" className="button button--quiet" data-autofocus onClick={cancelScanDeletion}>
          Cancel
        </button>
        <button type="button" className="button button--danger" onClick={confirmScanDeletion}>
          Delete Scan
        </button>
      </div>
    </Dialog>
  );
}
