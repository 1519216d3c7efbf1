// Fills the store from local storage at start, with the notes opened.
import { loadLocalState } from "../library";
import type { ActionContext } from "./actions";
import { reportWrite } from "./actions";

export async function loadStoredState(context: ActionContext): Promise<void> {
  const loaded = await loadLocalState(context.env.storage, context.noteProtection);
  context.set(loaded.state);
  reportWrite(context, loaded.write);
  if (loaded.noteOpeningFailure !== undefined) {
    context.env.logger.error("Reinstall notes could not be opened:", loaded.noteOpeningFailure);
  }
  // Only the key: the entry stays stored as it is and is never shown or logged.
  for (const key of loaded.unopenedNoteKeys)
    context.env.logger.error("Reinstall note could not be opened:", key);
}
