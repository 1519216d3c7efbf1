// The stand-in of the cloud backend that a test file talks to: the one its run started for every
// file (stand_in_setup_for_tests.ts), else one of the file's own.
import { inject } from "vitest";
import type { CloudSettings } from "../library/backend_records";
import { outboxOf, type StandIn, startStandIn } from "./stand_in_for_tests";

declare module "vitest" {
  export interface ProvidedContext {
    /** The stand-in that the run started for all its files, if it started one. */
    standIn?: CloudSettings;
  }
}

export async function useStandIn(): Promise<StandIn> {
  const shared = inject("standIn");
  if (!shared) return startStandIn();
  return { ...shared, outbox: outboxOf(shared), stop: async () => undefined };
}
