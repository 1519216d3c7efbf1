// Every dialog that is open. Which one is drawn on top is the dialog stack's business: the layer
// first, then the order of opening.
import { AccountDialog } from "./dialogs/AccountDialog";
import { DeleteScanDialog } from "./dialogs/DeleteScanDialog";
import { FirstScanDialog } from "./dialogs/FirstScanDialog";
import { NoteKeyDialog } from "./dialogs/NoteKeyDialog";
import { NotesDialog } from "./dialogs/NotesDialog";
import { ScanProgressDialog } from "./dialogs/ScanProgressDialog";
import { ScanSettingsDialog } from "./dialogs/ScanSettingsDialog";
import { TrashDialog } from "./dialogs/TrashDialog";
import { UpdateNoticeDialog } from "./dialogs/UpdateNoticeDialog";
import { VendorEditDialog } from "./dialogs/VendorEditDialog";
import { useApp } from "./use_app";
import { ReinstallWizardDialog } from "./wizard/ReinstallWizardDialog";

export function Dialogs() {
  const scanSettingsOpen = useApp((state) => state.dialogs.scanSettingsOpen);
  const scanAwaitingDeletion = useApp((state) => state.dialogs.scanAwaitingDeletion);
  const pluginAwaitingTrash = useApp((state) => state.dialogs.pluginAwaitingTrash);
  const vendorEdit = useApp((state) => state.dialogs.vendorEdit);
  const notesDialog = useApp((state) => state.notes.dialog);
  const scanning = useApp((state) => state.library.scanning);
  const updateNotice = useApp((state) => state.dialogs.updateNotice);
  const firstScanScreenOpen = useApp((state) => state.dialogs.firstScanScreenOpen);
  const wizard = useApp((state) => state.wizard.current);
  const accountDialog = useApp((state) => state.account.dialog);
  const noteKeyDialog = useApp((state) => state.account.noteKeyDialog);
  return (
    <>
      {wizard && <ReinstallWizardDialog wizard={wizard} />}
      {scanSettingsOpen && <ScanSettingsDialog />}
      {scanAwaitingDeletion && <DeleteScanDialog scan={scanAwaitingDeletion} />}
      {pluginAwaitingTrash && <TrashDialog plugin={pluginAwaitingTrash} />}
      {vendorEdit && <VendorEditDialog edit={vendorEdit} />}
      {notesDialog && <NotesDialog key={notesDialog.key} dialog={notesDialog} />}
      {accountDialog.open && <AccountDialog dialog={accountDialog} />}
      {noteKeyDialog.open && <NoteKeyDialog dialog={noteKeyDialog} />}
      {scanning && <ScanProgressDialog />}
      {updateNotice && <UpdateNoticeDialog notice={updateNotice} />}
      {firstScanScreenOpen && <FirstScanDialog />}
    </>
  );
}
