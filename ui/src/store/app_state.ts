// The window's store as the screens and the slices see it: one slice per feature, each holding its
// fields and its actions. A slice changes its own fields only; another feature's state changes
// through that feature's actions.
import type { AccountSlice } from "./account/state";
import type { DialogsSlice } from "./dialogs/state";
import type { AppEnvironment } from "./environment";
import type { LibrarySlice } from "./library/state";
import type { LibraryFilesSlice } from "./library_files/state";
import type { NotesSlice } from "./notes/state";
import type { SettingsSlice } from "./settings/state";
import type { WindowSlice } from "./window/state";
import type { WizardSlice } from "./wizard/state";

export interface AppStore {
  library: LibrarySlice;
  libraryFiles: LibraryFilesSlice;
  notes: NotesSlice;
  wizard: WizardSlice;
  account: AccountSlice;
  settings: SettingsSlice;
  dialogs: DialogsSlice;
  window: WindowSlice;
}

/** What every slice is built with. */
export interface SliceContext<Fields> {
  /** Changes this slice's own fields. */
  set(changes: Partial<Fields>): void;
  /** The whole store: to read it, and to call the other slices' actions. */
  get(): AppStore;
  env: AppEnvironment;
}
