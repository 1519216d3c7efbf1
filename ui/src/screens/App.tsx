// The window's page, from the drag strip down to the footer, with the dialogs over it.
import { BackupPrompt } from "./BackupPrompt";
import { CloudChoices } from "./CloudChoices";
import { Dialogs } from "./Dialogs";
import { DialogStackProvider, useAnyDialogOpen } from "./dialogs/DialogStack";
import { EmptyLibraryCard } from "./EmptyLibraryCard";
import { Footer } from "./Footer";
import { LibraryList } from "./LibraryList";
import { MachineCard } from "./MachineCard";
import { NoteKeyNotice } from "./NoteKeyNotice";
import { Onboarding } from "./Onboarding";
import { Toolbar } from "./Toolbar";
import { TopBar } from "./TopBar";
import { useApp } from "./use_app";
import { useFocusRequest } from "./use_focus_request";
import { useLibraryView } from "./use_library_view";
import { usePathCheckOnReturn } from "./use_path_check_on_return";

export function App({ supportEmail }: { supportEmail: string }) {
  return (
    <DialogStackProvider>
      <Window supportEmail={supportEmail} />
    </DialogStackProvider>
  );
}

function Window({ supportEmail }: { supportEmail: string }) {
  // Until the stored history has been read, nothing says that it is empty.
  const historyEmpty = useApp((state) => state.library.historyLoaded && state.library.history.length === 0);
  const scanning = useApp((state) => state.library.scanning);
  const showBackupPrompt = useApp(
    (state) =>
      state.library.history.length > 0 && !state.account.session && !state.dialogs.backupPromptDismissed,
  );
  const status = useApp((state) => state.window.status);
  const view = useLibraryView();
  const firstRun = historyEmpty && !scanning;
  // While a dialog is open, the page below it takes neither the focus nor the pointer.
  const pageInert = useAnyDialogOpen();
  useFocusRequest();
  usePathCheckOnReturn();

  return (
    <div className="app">
      <div className="page" inert={pageInert}>
        <div className="drag-strip" data-window-drag-region="" />
        <TopBar />
        <main className="content">
          {firstRun && <Onboarding />}
          {showBackupPrompt && <BackupPrompt />}
          <MachineCard />
          <NoteKeyNotice />
          <CloudChoices />
          <Toolbar view={view} />
          {/* Present from the start, so that a screen reader announces its first text too. */}
          <p className={`status-line${status ? "" : " status-line--empty"}`} role="status">
            {status}
          </p>
          {firstRun && <EmptyLibraryCard />}
          <LibraryList view={view} />
        </main>
        <Footer supportEmail={supportEmail} />
      </div>
      <Dialogs />
    </div>
  );
}
