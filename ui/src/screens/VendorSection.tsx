// One vendor group: a header button that expands it, its note summary and its plug-in cards.
import { memo } from "react";
import { pluginKey } from "../library/names";
import { noteSummary, pluginNoteKey, vendorNoteKey } from "../library/notes";
import type { LibraryPlugin } from "../library/records";
import type { VendorGroup } from "../library/vendors";
import type { NotesActions } from "../store/notes/state";
import { EntityIcon } from "./EntityIcon";
import { NoteButton } from "./NoteButton";
import { PluginCard } from "./PluginCard";

interface VendorSectionProps {
  group: VendorGroup;
  expanded: boolean;
  notes: Record<string, unknown>;
  isInstalled(plugin: LibraryPlugin): boolean;
  onToggle(name: string): void;
  onOpenNotes: NotesActions["openDialog"];
}

function sameSection(before: VendorSectionProps, after: VendorSectionProps): boolean {
  const pluginsBefore = before.group.plugins;
  const pluginsAfter = after.group.plugins;
  const sameGroup =
    before.expanded === after.expanded &&
    before.group.name === after.group.name &&
    before.group.domain === after.group.domain &&
    pluginsBefore.length === pluginsAfter.length &&
    pluginsBefore.every((plugin, index) => plugin === pluginsAfter[index]);
  if (!sameGroup || before.onToggle !== after.onToggle || before.onOpenNotes !== after.onOpenNotes)
    return false;
  if (after.expanded) return before.notes === after.notes && before.isInstalled === after.isInstalled;
  const noteKey = vendorNoteKey(after.group.name);
  return before.notes[noteKey] === after.notes[noteKey];
}

export const VendorSection = memo(function VendorSection({
  group,
  expanded,
  notes,
  isInstalled,
  onToggle,
  onOpenNotes,
}: VendorSectionProps) {
  const noteKey = vendorNoteKey(group.name);
  const note = notes[noteKey];
  const hasNote = note !== undefined;
  const count = group.plugins.length;
  const summary = expanded && hasNote ? noteSummary(note) : "";
  return (
    <section className={`vendor-section${expanded ? " is-expanded" : ""}`}>
      <div className="vendor-section__header">
        <h3 className="vendor-section__heading">
          <button
            type="button"
            className="vendor-section__toggle"
            aria-expanded={expanded}
            data-focus-vendor={group.name.toLowerCase()}
            onClick={() => onToggle(group.name)}
          >
            <EntityIcon domain={group.domain} label={group.name} size={28} />
            <span className="vendor-section__title">
              <span className="vendor-section__name">{group.name}</span>
              <span className="vendor-section__count">{`${count}${count === 1 ? " plugin" : " plugins"}`}</span>
            </span>
          </button>
        </h3>
        <NoteButton
          subject="vendor"
          hasNote={hasNote}
          onClick={() => onOpenNotes("vendor", noteKey, group.name)}
        />
        <button
          type="button"
          className="vendor-section__chevron"
          aria-hidden="true"
          tabIndex={-1}
          onClick={() => onToggle(group.name)}
        >
          {expanded ? "⌃" : "⌄"}
        </button>
      </div>
      {expanded && (
        <div className="vendor-section__body">
          {summary && <div className="note-summary">{summary}</div>}
          {group.plugins.map((plugin) => {
            const pluginKeyText = pluginNoteKey(plugin);
            return (
              <PluginCard
                key={pluginKey(plugin)}
                plugin={plugin}
                noteKey={pluginKeyText}
                note={notes[pluginKeyText]}
                installed={isInstalled(plugin)}
              />
            );
          })}
        </div>
      )}
    </section>
  );
}, sameSection);
