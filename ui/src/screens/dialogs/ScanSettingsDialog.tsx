// "Choose scan settings": default folders or custom include and exclude lists.
import { defaultScanFormatsText } from "../../library/formats";
import { currentPlatform } from "../../library/installed";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

const modes = [
  {
    value: "default",
    title: "Default scan",
    text: `Scan the standard ${defaultScanFormatsText(currentPlatform())} folders.`,
  },
  {
    value: "custom",
    title: "Custom folders",
    text: "Include extra folders or exclude folders you do not want scanned.",
  },
] as const;

export function ScanSettingsDialog() {
  const settings = useApp((state) => state.settings.scanSettings);
  const scanning = useApp((state) => state.library.scanning);
  const editScanSettings = useApp((state) => state.settings.edit);
  const closeScanSettings = useApp((state) => state.dialogs.closeScanSettings);
  const confirmScanSettings = useApp((state) => state.dialogs.confirmScanSettings);

  return (
    <Dialog labelledBy="scan-settings-heading" onCancel={closeScanSettings} className="dialog--form">
      <div className="dialog__symbol" aria-hidden="true">
        ⌕
      </div>
      <h2 id="scan-settings-heading" className="dialog__heading">
        Choose scan settings
      </h2>
      <p className="dialog__text">
        Use the default plugin folders, or customize the scan by adding folders to include and folders to
        skip. Add one folder path per line.
      </p>
      <div className="mode-cards" role="radiogroup" aria-labelledby="scan-settings-heading">
        {modes.map((mode) => (
          <label key={mode.value} className={`mode-card${settings.mode === mode.value ? " is-chosen" : ""}`}>
            <input
              type="radio"
              name="scan-mode"
              value={mode.value}
              checked={settings.mode === mode.value}
              data-autofocus={settings.mode === mode.value ? "" : undefined}
              onChange={() => editScanSettings({ ...settings, mode: mode.value })}
            />
            <span className="mode-card__title">{mode.title}</span>
            <span className="mode-card__text">{mode.text}</span>
          </label>
        ))}
      </div>
      {settings.mode === "custom" && (
        <div className="folder-fields">
          <label className="field">
            <span className="field__label">Include these folders</span>
            <textarea
              rows={3}
              value={settings.includeFoldersText}
              placeholder={"/Library/Audio/Plug-Ins/VST3\nC:\\Program Files\\Common Files\\VST3"}
              onChange={(event) => editScanSettings({ ...settings, includeFoldersText: event.target.value })}
            />
          </label>
          <label className="field">
            <span className="field__label">Exclude these folders</span>
            <textarea
              rows={3}
              value={settings.excludeFoldersText}
              placeholder={"/Library/Audio/Plug-Ins/Unused\nC:\\Program Files\\Common Files\\VST3\\Old"}
              onChange={(event) => editScanSettings({ ...settings, excludeFoldersText: event.target.value })}
            />
          </label>
        </div>
      )}
      <div className="dialog__buttons">
        <button
          type="button"
          className="button button--quiet"
          disabled={scanning}
          onClick={closeScanSettings}
        >
          Cancel
        </button>
        <button
          type="button"
          className="button button--primary"
          disabled={scanning}
          onClick={() => void confirmScanSettings()}
        >
          {scanning ? "Scanning..." : "Start scan"}
        </button>
      </div>
    </Dialog>
  );
}
