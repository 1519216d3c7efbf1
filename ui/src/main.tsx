// Mounts the interface and starts the work done once per window.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { connectOnce } from "./cloud/connect";
import { App } from "./screens/App";
import { settings } from "./settings";
import { createAppStore } from "./store/app_store";
import { browserEnvironment } from "./store/environment";
import { StoreProvider } from "./store/store_context";
import "./styles.css";

const root = document.getElementById("root");
if (root) {
  const store = createAppStore({
    env: browserEnvironment(),
    siteUrl: settings.makerSiteUrl,
    supportEmail: settings.supportEmail,
    connectCloud: connectOnce(),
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
