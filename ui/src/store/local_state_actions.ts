// Fills the store from local storage at start: everything at once but the notes, which follow as
// soon as they are opened.
import { startLoadingLocalState } from "../library";
import type { ActionContext } from "./actions";
import { reportWrite } from "./actions";

export async function loadStoredState(context: ActionContext): Promise<void> {
  const loading = startLoadingLocalState(context.env.storage, context.noteProtection);
  const { notes: _notes, noteUpdatedAt, ...rest } = loading.state;
  context.set(rest);
  reportWrite(context, loading.write);
  const opened = await loading.opening;
  // A note saved while the others were being opened is the newer one.
  const current = context.get();
  context.set({
    notes: { ...opened.notes, ...current.notes },
    noteUpdatedAt: { ...noteUpdatedAt, ...current.noteUpdatedAt },
  });
  if (opened.failure !== undefined)
    context.env.logger.error("Reinstall notes could not be opened:", opened.failure);
  // Only the key: the entry stays stored as it is and is never shown or logged.
  for (const key of opened.unopenedKeys) context.env.logger.error("Reinstall note could not be opened:", key);
}
