// Builds the interface into one script, one stylesheet and the logo under assets/.
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

export default defineConfig({
  plugins: [react()],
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
