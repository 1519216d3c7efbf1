// "Your saved info": what the user saved in a plug-in's reinstall note, beside its plan. The
// password stays hidden until "Show".
import { pluginNoteKey } from "../../library/notes";
import type { LibraryPlugin } from "../../library/records";
import { hiddenPassword, savedInfoRows } from "../../library/saved_info";
import { useApp } from "../use_app";

export function SavedInfoCard({ plugin }: { plugin: LibraryPlugin }) {
  const noteKey = pluginNoteKey(plugin);
  const note = useApp((state) => state.notes.notes[noteKey]);
  const passwordShown = useApp((state) => state.wizard.shownPasswords[noteKey] === true);
  const toggleSavedPassword = useApp((state) => state.wizard.toggleSavedPassword);
  const rows = savedInfoRows(note);
  if (!rows) return null;
  return (
    <section className="saved-info" aria-label="Your saved info">
      <div className="saved-info__header">
        <span className="saved-info__title">Your saved info</span>
        <span className="saved-info__private">Private to you</span>
      </div>
      <dl className="saved-info__rows">
        {rows.map((row) => (
          <div key={row.label} className={`saved-info__row saved-info__row--${row.kind}`}>
            <dt>{row.label}</dt>
            <dd>
              {row.kind === "password" ? (
                <>
                  <span className="saved-info__password">{passwordShown ? row.value : hiddenPassword}</span>
                  <button
                    type="button"
                    className="button button--small button--secondary"
                    onClick={() => toggleSavedPassword(noteKey)}
                  >
                    {passwordShown ? "Hide" : "Show"}
                  </button>
                </>
              ) : (
                row.value
              )}
            </dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
