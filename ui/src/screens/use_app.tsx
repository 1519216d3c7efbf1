// Hands the window's store to the screens, and a piece of its state to each screen.
import { createContext, type ReactNode, useContext } from "react";
import { useStore } from "zustand";
import type { AppStore } from "../store/app_state";
import type { AppStoreApi } from "../store/app_store";

const StoreContext = createContext<AppStoreApi | null>(null);

export function StoreProvider({ store, children }: { store: AppStoreApi; children: ReactNode }) {
  return <StoreContext.Provider value={store}>{children}</StoreContext.Provider>;
}

function useAppStoreApi(): AppStoreApi {
  const store = useContext(StoreContext);
  if (!store) throw new Error("The window's store is missing.");
  return store;
}

/** A piece of the window's state; the screen redraws when that piece changes. */
export function useApp<T>(selector: (state: AppStore) => T): T {
  return useStore(useAppStoreApi(), selector);
}
