// Invites the user to back up the scans, until dismissed for good.
import { useApp } from "./use_app";

export function BackupPrompt() {
  const dismissBackupPrompt = useApp((state) => state.dialogs.dismissBackupPrompt);
  const openAccountDialog = useApp((state) => state.account.openDialog);
  return (
    <section className="backup-prompt card" aria-labelledby="backup-prompt-heading">
      <div>
        <div className="eyebrow">Your first scan is saved locally</div>
        <h2 id="backup-prompt-heading" className="backup-prompt__heading">
          Back it up so you do not lose it later.
        </h2>
        <p className="backup-prompt__text">
          Create a free Rackward account to sync your scan history and notes to the cloud, then access your
          plugin inventory from any device when it is time to rebuild your setup.
        </p>
      </div>
      <div className="backup-prompt__buttons">
        <button type="button" className="button button--quiet" onClick={dismissBackupPrompt}>
          Maybe Later
        </button>
        <button
          type="button"
          className="button button--primary"
          onClick={() => openAccountDialog("signup", "stash-wizard")}
        >
          Back Up My Scans
        </button>
      </div>
    </section>
  );
}
