// Every dialog that is open. Which one is drawn on top is the dialog stack's business: the layer
// first, then the order of opening.
import { useApp } from "../store/store_context";
import { AccountDialog } from "./dialogs/AccountDialog";
import { DeleteScanDialog } from "./dialogs/DeleteScanDialog";
import { FirstScanDialog } from "./dialogs/FirstScanDialog";
import { NotesDialog } from "./dialogs/NotesDialog";
import { ScanProgressDialog } from "./dialogs/ScanProgressDialog";
import { ScanSettingsDialog } from "./dialogs/ScanSettingsDialog";
import { TrashDialog } from "./dialogs/TrashDialog";
import { UpdateNoticeDialog } from "./dialogs/UpdateNoticeDialog";
import { VendorEditDialog } from "./dialogs/VendorEditDialog";
import { ReinstallWizardDialog } from "./wizard/ReinstallWizardDialog";

export function Dialogs() {
  const scanSettingsOpen = useApp((state) => state.scanSettingsOpen);
  const scanAwaitingDeletion = useApp((state) => state.scanAwaitingDeletion);
  const pluginAwaitingTrash = useApp((state) => state.pluginAwaitingTrash);
  const vendorEdit = useApp((state) => state.vendorEdit);
  const notesDialog = useApp((state) => state.notesDialog);
  const scanning = useApp((state) => state.scanning);
  const updateNotice = useApp((state) => state.updateNotice);
  const firstScanScreenOpen = useApp((state) => state.firstScanScreenOpen);
  const wizard = useApp((state) => state.wizard);
  const accountDialog = useApp((state) => state.accountDialog);
  return (
    <>
      {wizard && <ReinstallWizardDialog wizard={wizard} />}
      {scanSettingsOpen && <ScanSettingsDialog />}
      {scanAwaitingDeletion && <DeleteScanDialog scan={scanAwaitingDeletion} />}
      {pluginAwaitingTrash && <TrashDialog plugin={pluginAwaitingTrash} />}
      {vendorEdit && <VendorEditDialog edit={vendorEdit} />}
      {notesDialog && <NotesDialog key={notesDialog.key} dialog={notesDialog} />}
      {accountDialog.open && <AccountDialog dialog={accountDialog} />}
      {scanning && <ScanProgressDialog />}
      {updateNotice && <UpdateNoticeDialog notice={updateNotice} />}
      {firstScanScreenOpen && <FirstScanDialog />}
    </>
  );
}
