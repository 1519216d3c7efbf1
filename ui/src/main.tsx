// Mounts the interface and starts the work done once per window.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { connectOnce } from "./cloud/connect";
import { isInWindow, protectNoteValues, unprotectNoteValues } from "./host";
import { App } from "./screens/App";
import { settings } from "./settings";
import { createAppStore } from "./store/app_store";
import { browserEnvironment } from "./store/environment";
import { StoreProvider } from "./store/store_context";
import "./styles.css";

const root = document.getElementById("root");
if (root) {
  // A plain browser page has no native side to seal with: its notes stay as they stand.
  const sealer = isInWindow() ? { seal: protectNoteValues, open: unprotectNoteValues } : null;
  const store = createAppStore({
    env: browserEnvironment(),
    siteUrl: settings.makerSiteUrl,
    supportEmail: settings.supportEmail,
    connectCloud: connectOnce(sealer),
    noteSealer: sealer,
  });
  createRoot(root).render(
    <StrictMode>
      <StoreProvider store={store}>
        <App supportEmail={settings.supportEmail} />
      </StoreProvider>
    </StrictMode>,
  );
  void store.getState().startUp();
}
