// The window's one store: its state and the actions that change it. Actions call the library
// model for every rule; screens only read state and call actions.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { ActionContext, AppStore } from "./actions";
import { type CloudPort, localOnlyCloud } from "./cloud_port";
import type { AppEnvironment } from "./environment";
import { libraryActions } from "./library_actions";
import { loadStoredState } from "./local_state_actions";
import { notesActions } from "./notes_actions";
import { scanActions } from "./scan_actions";
import { startupActions } from "./startup_actions";
import { initialState } from "./state";
import { wizardActions } from "./wizard_actions";

export interface AppStoreOptions {
  env: AppEnvironment;
  siteUrl: string;
  supportEmail: string;
  /** The cloud account and sync; the local-only form when absent. */
  cloud?: CloudPort;
}

export type AppStoreApi = StoreApi<AppStore>;

export function createAppStore(options: AppStoreOptions): AppStoreApi {
  return createStore<AppStore>()((set, get) => {
    const cloud = options.cloud ?? localOnlyCloud((text) => set({ syncStatus: text }));
    const context: ActionContext = {
      set,
      get,
      env: options.env,
      cloud,
      defaultSiteUrl: options.siteUrl,
      supportEmail: options.supportEmail,
    };
    const loadLocalState = async () => loadStoredState(context);
    return {
      ...initialState(options.siteUrl),
      ...startupActions(context, loadLocalState),
      ...scanActions(context),
      ...libraryActions(context),
      ...notesActions(context),
      ...wizardActions(context),
    };
  });
}
