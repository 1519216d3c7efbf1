// Starts one stand-in of the cloud backend for a whole test run, and stops it when the run ends;
// the mutation run uses it, so that each of its many runs does not start one of its own.
import type { TestProject } from "vitest/node";
import { startStandIn } from "./stand_in_for_tests";

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const standIn = await startStandIn();
  project.provide("standIn", { url: standIn.url, publishableKey: standIn.publishableKey });
  return () => standIn.stop();
}
