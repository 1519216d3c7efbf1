// Corrects the vendor of one plug-in, or resets it to what the scanner found.
import type { VendorEdit } from "../../store/dialogs/state";
import { useApp } from "../use_app";
import { Dialog } from "./Dialog";

export function VendorEditDialog({ edit }: { edit: VendorEdit }) {
  const text = useApp((state) => state.dialogs.vendorEditText);
  const setVendorEditText = useApp((state) => state.dialogs.setVendorEditText);
  const cancelVendorEdit = useApp((state) => state.dialogs.cancelVendorEdit);
  const saveVendor = useApp((state) => state.dialogs.saveVendor);
  const resetVendor = useApp((state) => state.dialogs.resetVendor);
  const showOriginal = edit.originalVendor !== "" && edit.originalVendor !== "Unknown vendor";
  return (
    <Dialog labelledBy="vendor-edit-heading" onCancel={cancelVendorEdit} className="dialog--form">
      <div className="dialog__symbol" aria-hidden="true">
        ✎
      </div>
      <h2 id="vendor-edit-heading" className="dialog__heading">
        Edit vendor name
      </h2>
      <p className="dialog__text">
        Update the vendor shown for <strong>{edit.pluginName}</strong>. This changes the saved scan and will
        move the plugin into the correct vendor group.
      </p>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          saveVendor();
        }}
      >
        <label className="field">
          <span className="field__label">Vendor name</span>
          <input
            type="text"
            value={text}
            placeholder="Example: FabFilter"
            data-autofocus
            onChange={(event) => setVendorEditText(event.target.value)}
          />
        </label>
        {showOriginal && <p className="field__hint">{`Scanner result: ${edit.originalVendor}`}</p>}
        <div className="dialog__buttons">
          <button type="button" className="button button--quiet" onClick={cancelVendorEdit}>
            Cancel
          </button>
          <button type="button" className="button button--secondary" onClick={resetVendor}>
            Reset
          </button>
          <button type="submit" className="button button--primary">
            Save vendor
          </button>
        </div>
      </form>
    </Dialog>
  );
}
