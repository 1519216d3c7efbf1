// The card in place of the library while there is no scan.
import { useApp } from "./use_app";

export function EmptyLibraryCard() {
  const openScanSettings = useApp((state) => state.dialogs.openScanSettings);
  return (
    <section className="empty-library card" aria-labelledby="empty-library-heading">
      <div className="empty-library__symbol" aria-hidden="true">
        ⌁
      </div>
      <h2 id="empty-library-heading" className="empty-library__heading">
        No plugin scan yet
      </h2>
      <p className="empty-library__text">
        Run your first scan to create a snapshot of the plugins installed on this computer.
      </p>
      <button type="button" className="button button--primary" onClick={openScanSettings}>
        Start First Scan
      </button>
    </section>
  );
}
