// The search field, the counts line and "Reinstall All" above the library.
import { Search } from "lucide-react";
import type { LibraryView } from "../library/library_view";
import { useApp } from "./use_app";

export function Toolbar({ view }: { view: LibraryView }) {
  const searchText = useApp((state) => state.library.searchText);
  const setSearchText = useApp((state) => state.library.setSearchText);
  const openWizardForMissing = useApp((state) => state.wizard.openForMissing);
  const scanHasPlugins = (view.scan?.plugins.length ?? 0) > 0;
  return (
    <div className="toolbar">
      <div className="search-field">
        <Search className="search-field__icon" size={16} aria-hidden="true" />
        <input
          type="search"
          data-focus-target="search"
          value={searchText}
          placeholder="Search plugins, vendors, websites..."
          aria-label="Search plugins, vendors, websites..."
          spellCheck={false}
          onChange={(event) => setSearchText(event.target.value)}
        />
      </div>
      <div className="counts-line">
        {`${view.plugins.length} plugins · ${view.groups.length} vendors · ${view.missingCount} missing`}
      </div>
      {scanHasPlugins && (
        <button
          type="button"
          className="button button--primary toolbar__reinstall"
          disabled={view.missingCount === 0}
          title="Open reinstall options for all missing plugins in this view"
          onClick={openWizardForMissing}
        >
          Reinstall All
        </button>
      )}
    </div>
  );
}
