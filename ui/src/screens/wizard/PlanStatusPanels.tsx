// The panels that stand in for a plan: the loading panel while the assistant works, and the
// error panel when it could not make a plan.

export function PlanLoadingPanel({ compact = false }: { compact?: boolean }) {
  return (
    <div className={`plan-loading${compact ? " plan-loading--compact" : ""}`} role="status">
      <div className="spinner" aria-hidden="true" />
      <div>
        <h3 className="plan-loading__heading">Preparing download</h3>
        <p className="plan-loading__text">
          Finding the best installation method and checking the official source.
        </p>
        {!compact && (
          <div className="plan-loading__bars" aria-hidden="true">
            <span />
            <span />
            <span />
          </div>
        )}
      </div>
    </div>
  );
}

interface PlanErrorPanelProps {
  error: string;
  /** Where "Download" leads; no button when empty. */
  downloadLink: string;
  onDownload(link: string): void;
}

export function PlanErrorPanel({ error, downloadLink, onDownload }: PlanErrorPanelProps) {
  return (
    <div className="plan-error" role="alert">
      <p>
        <strong>Could not create rebuild plan.</strong>
      </p>
      <p className="plan-error__text">{error}</p>
      {downloadLink !== "" && (
        <button
          type="button"
          className="button button--small button--secondary"
          onClick={() => onDownload(downloadLink)}
        >
          Download
        </button>
      )}
    </div>
  );
}
