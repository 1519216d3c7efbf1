// The window's one store: its state and the actions that change it. Actions call the library
// model for every rule; screens only read state and call actions.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { LocalData } from "../cloud/sync_context";
import {
  createNoteProtection,
  type NoteSealer,
  readStoredActiveScanId,
  storeHistory,
  storeLastSyncAt,
  storeNotes,
} from "../library";
import { accountActions } from "./account_actions";
import type { ActionContext, AppStore } from "./actions";
import { reportWrite } from "./actions";
import { type CloudConnector, type CloudPort, cloudSyncPort } from "./cloud_port";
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
  /** The backend client of the cloud account, made once; without it the window stays local. */
  connectCloud?: CloudConnector;
  /** Stands in for the cloud sync in tests of other parts; built on `connectCloud` when absent. */
  cloud?: CloudPort;
  /** Seals the stored notes; without one (outside the window) notes are stored as they stand. */
  noteSealer?: NoteSealer | null;
}

export type AppStoreApi = StoreApi<AppStore>;

const noCloud: CloudConnector = async () => null;

export function createAppStore(options: AppStoreOptions): AppStoreApi {
  return createStore<AppStore>()((set, get) => {
    const connectCloud = options.connectCloud ?? noCloud;
    const { env } = options;
    const reporting = { set, env };
    const noteProtection = createNoteProtection(options.noteSealer ?? null);
    const local: LocalData = {
      session: () => get().session,
      history: () => get().history,
      activeScanId: () => get().activeScanId,
      storedActiveScanId: () => readStoredActiveScanId(env.storage),
      notes: () => get().notes,
      noteUpdatedAt: () => get().noteUpdatedAt,
      writeHistory: (history, activeScanId) => {
        set({ history, activeScanId });
        reportWrite(reporting, storeHistory(env.storage, history, activeScanId));
      },
      writeNotes: (notes, noteUpdatedAt) => {
        set({ notes, noteUpdatedAt });
        void storeNotes(env.storage, noteProtection, notes, noteUpdatedAt).then((write) =>
          reportWrite(reporting, write),
        );
      },
      writeLastSyncAt: (time) => {
        set({ lastSyncAt: time });
        reportWrite(reporting, storeLastSyncAt(env.storage, time));
      },
      setSyncStatus: (text) => set({ syncStatus: text }),
    };
    const context: ActionContext = {
      set,
      get,
      env,
      cloud:
        options.cloud ??
        cloudSyncPort({
          connect: connectCloud,
          local,
          logger: env.logger,
          now: () => env.now().toISOString(),
        }),
      connectCloud,
      noteProtection,
      defaultSiteUrl: options.siteUrl,
      supportEmail: options.supportEmail,
    };
    const loadLocalState = () => loadStoredState(context);
    return {
      ...initialState(options.siteUrl),
      ...startupActions(context, loadLocalState),
      ...scanActions(context),
      ...libraryActions(context),
      ...notesActions(context),
      ...wizardActions(context),
      ...accountActions(context),
    };
  });
}
