// Reinstall notes stored here that do not open: how many and why, how to bring their key back, and
// what the user should know about the stored keys, in the native side's own sentences.
import { useApp } from "./use_app";

export function NoteKeyNotice() {
  const report = useApp((state) => state.notes.keyReport);
  const dismiss = useApp((state) => state.notes.dismissKeyReport);
  if (!report) return null;
  return (
    <section className="cloud-choices card" aria-labelledby="note-key-notice-heading" role="alert">
      <div className="eyebrow">Reinstall notes</div>
      <h2 id="note-key-notice-heading" className="cloud-choices__heading">
        {report.summary || "About the key of your reinstall notes"}
      </h2>
      {report.reasons.map((reason) => (
        <p key={reason} className="cloud-choices__text">
          {reason}
        </p>
      ))}
      {report.restore && <p className="cloud-choices__text">{report.restore}</p>}
      {report.notices.map((notice) => (
        <p key={notice} className="cloud-choices__text">
          {notice}
        </p>
      ))}
      <button type="button" className="button button--secondary button--small" onClick={dismiss}>
        Dismiss
      </button>
    </section>
  );
}
