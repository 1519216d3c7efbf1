// "Changed on another computer": a note's version here beside the other computer's, shown in the
// notes dialog until the user keeps one of them.
import { formatDisplayTime } from "../../library/display_time";
import type { NoteConflict } from "../../library/note_sync_state";
import { hiddenPassword, noteVersionRows } from "../../library/saved_info";

function NoteVersion({
  heading,
  note,
  absentText,
  passwordShown,
}: {
  heading: string;
  note: unknown;
  absentText: string;
  passwordShown: boolean;
}) {
  const rows = noteVersionRows(note);
  return (
    <section className="note-version" aria-label={heading}>
      <h3 className="note-version__heading">{heading}</h3>
      {rows ? (
        <dl className="note-version__rows">
          {rows.map((row) => (
            <div key={row.label} className="note-version__row">
              <dt>{row.label}</dt>
              <dd>{row.kind === "password" && !passwordShown ? hiddenPassword : row.value}</dd>
            </div>
          ))}
        </dl>
      ) : (
        <p className="note-version__absent">{absentText}</p>
      )}
    </section>
  );
}

export function NoteConflictPanel({
  conflict,
  here,
  passwordShown,
}: {
  conflict: NoteConflict;
  here: unknown;
  passwordShown: boolean;
}) {
  let otherAbsent = "This version has no content.";
  if (conflict.deleted) otherAbsent = "Deleted on the other computer.";
  if (conflict.unreadable)
    otherAbsent = "This computer cannot open the other computer's version: it was sealed with another key.";
  return (
    <section className="note-conflict" aria-labelledby="note-conflict-heading">
      <h3 id="note-conflict-heading" className="note-conflict__heading">
        Changed on another computer
      </h3>
      <p className="note-conflict__text">
        This note was also changed on another computer ({formatDisplayTime(conflict.updatedAt)}). Both
        versions are kept until you choose one. Keeping this computer's version saves the fields below.
      </p>
      <div className="note-conflict__versions">
        <NoteVersion
          heading="On this computer"
          note={here}
          absentText="Deleted on this computer."
          passwordShown={passwordShown}
        />
        <NoteVersion
          heading="On the other computer"
          note={conflict.unreadable ? null : conflict.note}
          absentText={otherAbsent}
          passwordShown={passwordShown}
        />
      </div>
    </section>
  );
}
