// The screen that covers the window while a scan runs; it has no controls.
import { progressTexts } from "../../library/scan_progress";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

export function ScanProgressDialog() {
  const progressIndex = useApp((state) => state.library.progressIndex);
  return (
    <Dialog layer="progress" labelledBy="scan-progress-heading" className="dialog--progress">
      <div role="status" aria-live="polite" className="scan-progress">
        <div className="spinner" aria-hidden="true" />
        <div className="eyebrow">Scanning plugins</div>
        <h2 id="scan-progress-heading" className="dialog__heading">
          {progressTexts[progressIndex] ?? progressTexts[0]}
        </h2>
        <p className="dialog__text">
          Rackward is checking your installed plugin folders and organizing everything by vendor, format, and
          version.
        </p>
        <div className="progress-track" aria-hidden="true">
          <div className="progress-track__bar" />
        </div>
        <p className="dialog__note">Large plugin libraries can take a moment.</p>
      </div>
    </Dialog>
  );
}
