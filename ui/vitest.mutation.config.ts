// The test run of the mutation testing (stryker.config.json): the tests of the cloud port and of the
// sync, with one stand-in of the cloud backend for the whole run.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["src/cloud/**/*.test.ts", "src/store/account/**/*.test.ts", "src/store/one_at_a_time.test.ts"],
    environment: "node",
    // The backend client needs a WebSocket class, which Node 20 offers only behind this flag.
    execArgv: ["--experimental-websocket"],
    globalSetup: ["src/cloud/stand_in_setup_for_tests.ts"],
  },
});
