// Tells the user that a newer release is published on the maker's site.
import type { UpdateNotice } from "../../store/dialogs/state";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

function siteName(siteUrl: string): string {
  try {
    return new URL(siteUrl).host || siteUrl;
  } catch {
    return siteUrl;
  }
}

export function UpdateNoticeDialog({ notice }: { notice: UpdateNotice }) {
  const siteUrl = useApp((state) => state.settings.siteUrl);
  const closeUpdateNotice = useApp((state) => state.dialogs.closeUpdateNotice);
  const openUpdateDownload = useApp((state) => state.dialogs.openUpdateDownload);
  return (
    <Dialog layer="update" labelledBy="update-heading" onCancel={closeUpdateNotice}>
      <div className="dialog__symbol" aria-hidden="true">
        ↗
      </div>
      <div className="eyebrow">Update available</div>
      <h2 id="update-heading" className="dialog__heading">
        {`Rackward ${notice.version} is ready`}
      </h2>
      <p className="dialog__text">
        {`You are currently using version ${notice.currentVersion}. Download the newest version from ${siteName(siteUrl)} to get the latest fixes and improvements.`}
      </p>
      <div className="preformatted-box">{notice.notes}</div>
      <div className="dialog__buttons">
        <button type="button" className="button button--quiet" data-autofocus onClick={closeUpdateNotice}>
          Later
        </button>
        <button type="button" className="button button--primary" onClick={() => void openUpdateDownload()}>
          Update Now
        </button>
      </div>
    </Dialog>
  );
}
