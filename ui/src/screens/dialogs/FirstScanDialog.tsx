// The screen shown once after the first scan, explaining why the scan is worth saving.
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

const steps = [
  "Sign in to back up this scan.",
  "Open Rackward on your new computer.",
  "Reinstall missing plugins from your saved library.",
];

export function FirstScanDialog() {
  const closeFirstScanScreen = useApp((state) => state.dialogs.closeFirstScanScreen);
  const signInFromFirstScanScreen = useApp((state) => state.dialogs.signInFromFirstScanScreen);
  return (
    <Dialog layer="first-scan" labelledBy="first-scan-heading" onCancel={closeFirstScanScreen}>
      <div className="dialog__symbol dialog__symbol--success" aria-hidden="true">
        ✓
      </div>
      <div className="eyebrow">First scan complete</div>
      <h2 id="first-scan-heading" className="dialog__heading">
        Your plugin library is ready.
      </h2>
      <p className="dialog__text">
        Rackward has saved this scan on this computer. Sign in to save it to the cloud so your plugin library
        can follow you to your next machine.
      </p>
      <div className="callout">
        <strong>The real power comes on your new device.</strong>
        <p>
          Open Rackward after signing in, load your saved scan, and use it as a checklist to more easily
          reinstall the plugins you are missing.
        </p>
      </div>
      <ol className="numbered-steps numbered-steps--compact">
        {steps.map((step, index) => (
          <li key={step}>
            <span className="numbered-steps__number">{index + 1}</span>
            <span>{step}</span>
          </li>
        ))}
      </ol>
      <div className="dialog__buttons">
        <button type="button" className="button button--quiet" data-autofocus onClick={closeFirstScanScreen}>
          Maybe later
        </button>
        <button type="button" className="button button--primary" onClick={signInFromFirstScanScreen}>
          Sign in to save to cloud
        </button>
      </div>
    </Dialog>
  );
}
