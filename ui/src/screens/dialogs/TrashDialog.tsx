// Asks before a plug-in's files go to the Trash.
import { Trash2 } from "lucide-react";
import type { LibraryPlugin } from "../../library/records";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

export function TrashDialog({ plugin }: { plugin: LibraryPlugin }) {
  const busy = useApp((state) => state.dialogs.trashBusy);
  const cancelTrash = useApp((state) => state.dialogs.cancelTrash);
  const confirmTrash = useApp((state) => state.dialogs.confirmTrash);
  const count = plugin.paths.length;
  return (
    <Dialog labelledBy="trash-heading" onCancel={cancelTrash}>
      <div className="dialog__symbol dialog__symbol--danger" aria-hidden="true">
        <Trash2 size={22} />
      </div>
      <h2 id="trash-heading" className="dialog__heading">
        Move plugin to Trash?
      </h2>
      <p className="dialog__text">
        This will move all detected files for this plugin to Trash. You can restore them from Trash if needed.
      </p>
      <div className="preview">
        <strong>{plugin.name}</strong>
        <div>{`${count}${count === 1 ? " detected file" : " detected files"}`}</div>
      </div>
      <div className="dialog__buttons">
        <button
          type="button"
          className="button button--quiet"
          data-autofocus
          disabled={busy}
          onClick={cancelTrash}
        >
          Cancel
        </button>
        <button
          type="button"
          className="button button--danger"
          disabled={busy}
          onClick={() => void confirmTrash()}
        >
          Move to Trash
        </button>
      </div>
    </Dialog>
  );
}
