// The window's one store, made of one slice per feature. Each slice sets only its own fields; it
// reads the others and changes them through their actions. Actions call the model for every rule;
// screens only read the state and call actions.
import { createStore, type StoreApi } from "zustand/vanilla";
import { accountSlice } from "./account/slice";
import type { AppStore, SliceContext } from "./app_state";
import { dialogsSlice } from "./dialogs/slice";
import type { AppEnvironment } from "./environment";
import { librarySlice } from "./library/slice";
import { libraryFilesSlice } from "./library_files/slice";
import { notesSlice } from "./notes/slice";
import { settingsSlice } from "./settings/slice";
import { windowSlice } from "./window/slice";
import { wizardSlice } from "./wizard/slice";

export interface AppStoreOptions {
  env: AppEnvironment;
  /** The maker's site address from the build's settings, used while the shell names none. */
  siteUrl: string;
  supportEmail: string;
}

export type AppStoreApi = StoreApi<AppStore>;

/** The fields of one slice: everything of it but its actions. */
type FieldsOf<Slice> = {
  [Name in keyof Slice as Slice[Name] extends (...args: never[]) => unknown ? never : Name]: Slice[Name];
};

export function createAppStore({ env, siteUrl, supportEmail }: AppStoreOptions): AppStoreApi {
  return createStore<AppStore>()((set, get) => {
    function contextOf<Key extends keyof AppStore>(key: Key): SliceContext<FieldsOf<AppStore[Key]>> {
      return {
        set: (changes) => set((state) => ({ [key]: { ...state[key], ...changes } }) as Partial<AppStore>),
        get,
        env,
      };
    }
    return {
      library: librarySlice(contextOf("library")),
      libraryFiles: libraryFilesSlice(contextOf("libraryFiles")),
      notes: notesSlice(contextOf("notes")),
      wizard: wizardSlice(contextOf("wizard")),
      account: accountSlice(contextOf("account")),
      settings: settingsSlice(contextOf("settings"), siteUrl),
      dialogs: dialogsSlice(contextOf("dialogs")),
      window: windowSlice(contextOf("window"), supportEmail),
    };
  });
}
