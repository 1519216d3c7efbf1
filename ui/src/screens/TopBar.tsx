// The drag strip and the top bar: logo, wordmark, subtitle, the account control and the scan button.
import logo from "../assets/logo.png";
import { activeScanOf } from "../library/library_view";
import { AccountControl } from "./AccountControl";
import { useApp } from "./use_app";

function useScanButtonLabel(): string {
  const scanning = useApp((state) => state.library.scanning);
  const hasPlugins = useApp(
    (state) => (activeScanOf(state.library.heldScans, state.library.activeScanId)?.plugins.length ?? 0) > 0,
  );
  if (scanning) return "Scanning...";
  return hasPlugins ? "Re-scan Plugins" : "Scan Plugins";
}

export function TopBar() {
  const scanning = useApp((state) => state.library.scanning);
  const openScanSettings = useApp((state) => state.dialogs.openScanSettings);
  const label = useScanButtonLabel();
  return (
    <header className="top-bar">
      <div className="top-bar__brand">
        <img className="top-bar__logo" src={logo} alt="Rackward" width={36} height={36} />
        <div>
          <div className="top-bar__wordmark">Rackward</div>
          <div className="top-bar__subtitle">Your plugin library. Organized.</div>
        </div>
      </div>
      <div className="top-bar__actions">
        <AccountControl />
        <button
          type="button"
          className="button button--primary"
          data-focus-target="scan-button"
          disabled={scanning}
          onClick={openScanSettings}
        >
          {label}
        </button>
      </div>
    </header>
  );
}
