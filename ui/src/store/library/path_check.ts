// The check of which paths of the active scan's plug-ins exist on this computer: one backend call
// per check, one check at a time (a request meanwhile asks for one more after it). The answer is
// kept under the scan it was asked for, so that it never applies to another scan, and replaces that
// scan's previous answer only when it arrives: a refresh never shows less in between.
import { existingPathsFrom, pathsToCheck } from "../../library/installed";
import { activeScanOf } from "../../library/library_view";
import { withAnswer } from "../../library/path_answers";
import type { SliceContext } from "../app_state";
import { oneAtATime } from "../one_at_a_time";
import type { LibraryActions, LibraryFields } from "./state";

export function pathCheckActions(
  context: SliceContext<LibraryFields>,
): Pick<LibraryActions, "checkExistingPaths" | "whenPathsChecked"> {
  const { set, get, env } = context;

  async function findExisting(paths: string[]): Promise<ReadonlySet<string> | undefined> {
    if (paths.length === 0) return new Set();
    try {
      const answer = await env.host.findExistingPaths(paths);
      const found = existingPathsFrom(paths, answer);
      if (!found) throw new Error(`the path check did not answer once for each of ${paths.length} paths`);
      return found;
    } catch (error) {
      // Without an answer, the scan's plug-ins are judged by this computer's scans alone.
      env.logger.error("Could not check plugin paths:", error);
      return undefined;
    }
  }

  const checks = oneAtATime<undefined>(async () => {
    const { history, activeScanId } = get().library;
    const scan = activeScanOf(history, activeScanId);
    if (!scan) return;
    const found = await findExisting(pathsToCheck(scan));
    const library = get().library;
    set({ existingPaths: withAnswer(library.existingPaths, scan.id, found, library.history) });
  });

  return {
    checkExistingPaths: () => checks.request(undefined),
    whenPathsChecked: () => checks.whenIdle(),
  };
}
