// Every dialog that is open. Which one is drawn on top is the dialog stack's business: the layer
// first, then the order of opening.
import { AccountDialog } from "./dialogs/AccountDialog";
import { CompareScansDialog } from "./dialogs/CompareScansDialog";
import { DeleteScanDialog } from "./dialogs/DeleteScanDialog";
import { ExportLibraryDialog } from "./dialogs/ExportLibraryDialog";
import { FirstScanDialog } from "./dialogs/FirstScanDialog";
import { ImportLibraryDialog } from "./dialogs/ImportLibraryDialog";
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
  const exportDialog = useApp((state) => state.libraryFiles.exportDialog);
  const importPrompt = useApp((state) => state.libraryFiles.importPrompt);
  const comparison = useApp((state) => state.libraryFiles.comparison);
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
      {exportDialog && <ExportLibraryDialog dialog={exportDialog} />}
      {importPrompt && <ImportLibraryDialog prompt={importPrompt} />}
      {comparison && <CompareScansDialog comparison={comparison} />}
      {notesDialog && <NotesDialog key={notesDialog.key} dialog={notesDialog} />}
      {accountDialog.open && <AccountDialog dialog={accountDialog} />}
      {noteKeyDialog.open && <NoteKeyDialog dialog={noteKeyDialog} />}
      {scanning && <ScanProgressDialog />}
      {updateNotice && <UpdateNoticeDialog notice={updateNotice} />}
      {firstScanScreenOpen && <FirstScanDialog />}
    </>
  );
}
