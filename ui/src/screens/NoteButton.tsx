// The "✎" button that opens the reinstall-note dialog of a vendor or a plug-in. It is marked when
// a note is saved, and its name says so too, for those who cannot see the mark.
interface NoteButtonProps {
  subject: "vendor" | "plugin";
  hasNote: boolean;
  onClick: () => void;
}

export function NoteButton({ subject, hasNote, onClick }: NoteButtonProps) {
  const label = `${hasNote ? "Edit" : "Add"} ${subject} note`;
  return (
    <button
      type="button"
      className={`icon-button note-button${hasNote ? " has-note" : ""}`}
      title={label}
      aria-label={label}
      onClick={onClick}
    >
      ✎
    </button>
  );
}
