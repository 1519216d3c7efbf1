// Builds the interface into one script, one stylesheet and the logo under assets/, with the backend
// client in a script of its own that the page loads when it connects.
import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

// The page's script blocks rendering until it has run, so that the window's first frame is the
// interface (see main.tsx). Vite writes the script's tag itself, without attributes of the source.
const renderBlockingScript: Plugin = {
  name: "render-blocking-script",
  apply: "build",
  transformIndexHtml: {
    order: "post",
    handler: (html) =>
      html.replace(
        /<script type="module" crossorigin src=/g,
        '<script type="module" blocking="render" crossorigin src=',
      ),
  },
};

export default defineConfig({
  plugins: [react(), renderBlockingScript],
  build: {
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    rollupOptions: { output: { manualChunks: undefined } },
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    // The backend client needs a WebSocket class, which Node 20 offers only behind this flag.
    execArgv: ["--experimental-websocket"],
    // The stylesheet's own text, for the test of its colour contrasts.
    css: { include: [/styles\.css/] },
  },
});
