// Mounts the interface and starts the work done once per window.
import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { narrowFontLists } from "./font_lists";
import {
  installedFontFamilies,
  isInWindow,
  openNoteValues,
  protectNoteValues,
  unprotectNoteValues,
} from "./host";
import { App } from "./screens/App";
import { StoreProvider } from "./screens/use_app";
import { settings } from "./settings";
import { createAppStore } from "./store/app_store";
import { browserEnvironment } from "./store/environment";
import "./styles.css";

const root = document.getElementById("root");
if (root) {
  const fontFamilies = installedFontFamilies();
  if (fontFamilies) narrowFontLists(document.documentElement, fontFamilies);
  // A plain browser page has no native side to seal with: its notes stay as they stand.
  const sealer = isInWindow()
    ? { seal: protectNoteValues, open: unprotectNoteValues, openReporting: openNoteValues }
    : null;
  const store = createAppStore({
    env: browserEnvironment(sealer),
    siteUrl: settings.makerSiteUrl,
    supportEmail: settings.supportEmail,
  });
  // The stored library is read before the first render, so that the first frame already shows it.
  void store.getState().window.startUp();
  // The page's script blocks rendering until it has run (see vite.config.ts), and the first render
  // commits before it ends: the window's first frame shows the interface. An empty first frame
  // costs more than a blank moment: WebKitGTK may hold the next frame back for a long while as it
  // sets up its compositing, and the interface would wait for it.
  const reactRoot = createRoot(root);
  flushSync(() =>
    reactRoot.render(
      <StrictMode>
        <StoreProvider store={store}>
          <App supportEmail={settings.supportEmail} />
        </StoreProvider>
      </StrictMode>,
    ),
  );
}
