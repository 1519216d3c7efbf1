// One plug-in of the library: versions, vendor, formats, note summary, paths and actions.
import { Check, Trash2 } from "lucide-react";
import { memo } from "react";
import { pluginKey } from "../library/names";
import { noteSummary } from "../library/notes";
import type { LibraryPlugin } from "../library/records";
import { displayVendor } from "../library/vendors";
import { EntityIcon } from "./EntityIcon";
import { NoteButton } from "./NoteButton";
import { PathLine } from "./PathLine";
import { useApp } from "./use_app";

interface PluginCardProps {
  plugin: LibraryPlugin;
  noteKey: string;
  /** The note stored under the plug-in's note key, if any. */
  note: unknown;
  installed: boolean;
}

export const PluginCard = memo(function PluginCard({ plugin, noteKey, note, installed }: PluginCardProps) {
  const revealPath = useApp((state) => state.library.revealPath);
  const requestTrash = useApp((state) => state.dialogs.requestTrash);
  const openVendorEdit = useApp((state) => state.dialogs.openVendorEdit);
  const openNotes = useApp((state) => state.notes.openDialog);
  const openWizardForPlugin = useApp((state) => state.wizard.openForPlugin);
  const hasNote = note !== undefined;
  const summary = hasNote ? noteSummary(note) : "";
  const versions = plugin.versions.length > 0 ? plugin.versions.join(", ") : "Unknown";
  return (
    <article className="plugin-card">
      <div className="plugin-card__head">
        <EntityIcon domain={plugin.vendorDomain} label={plugin.name} size={32} />
        <div className="plugin-card__title">
          <h4 className="plugin-card__name">{plugin.name}</h4>
          <div className="plugin-card__version">{`Version: ${versions}`}</div>
        </div>
      </div>
      <div className="plugin-card__vendor">
        <span>{`Vendor: ${displayVendor(plugin)}`}</span>
        {plugin.manualVendor !== "" && <span className="badge badge--accent">Edited</span>}
        <button
          type="button"
          className="button button--small button--secondary"
          data-focus-plugin={pluginKey(plugin)}
          onClick={() => openVendorEdit(plugin)}
        >
          Edit vendor
        </button>
      </div>
      <ul className="plugin-card__formats" aria-label="Formats">
        {plugin.formats.map((format) => (
          <li key={format} className="tag">
            {format}
          </li>
        ))}
      </ul>
      {summary && <div className="note-summary">{summary}</div>}
      <div className="plugin-card__bottom">
        <div className="plugin-card__paths">
          {plugin.paths.map((path) => (
            <PathLine key={path} path={path} onReveal={(chosen) => void revealPath(chosen)} />
          ))}
        </div>
        <div className="plugin-card__actions">
          <button
            type="button"
            className="icon-button icon-button--danger"
            title="Move plugin to Trash"
            aria-label="Move plugin to Trash"
            onClick={() => requestTrash(plugin)}
          >
            <Trash2 size={16} aria-hidden="true" />
          </button>
          <NoteButton
            subject="plugin"
            hasNote={hasNote}
            onClick={() => openNotes("plugin", noteKey, plugin.name)}
          />
          {installed ? (
            <button
              type="button"
              className="button button--quiet button--installed"
              disabled
              title="This plugin is installed on this computer"
            >
              <Check size={14} aria-hidden="true" />
              Installed
            </button>
          ) : (
            <button
              type="button"
              className="button button--small button--primary"
              onClick={() => void openWizardForPlugin(plugin)}
            >
              Reinstall
            </button>
          )}
        </div>
      </div>
    </article>
  );
});
