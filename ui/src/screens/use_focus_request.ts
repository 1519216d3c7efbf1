// Moves keyboard focus where the store asks, once the screens have drawn the change behind it and
// every dialog has closed.
import { useEffect } from "react";
import { focusElementFor } from "../store/focus_request";
import { useApp } from "../store/store_context";
import { useAnyDialogOpen } from "./dialogs/DialogStack";

export function useFocusRequest(): void {
  const request = useApp((state) => state.focusRequest);
  const clearFocusRequest = useApp((state) => state.clearFocusRequest);
  // The page is inert while a dialog is open, and inert elements take no focus.
  const dialogOpen = useAnyDialogOpen();
  useEffect(() => {
    if (!request || dialogOpen) return;
    // The dialog stack hands the focus back in the effects of this same commit; the request comes
    // after them, so it has the last word.
    const timer = setTimeout(() => {
      focusElementFor(request)?.focus();
      clearFocusRequest();
    }, 0);
    return () => clearTimeout(timer);
  }, [request, dialogOpen, clearFocusRequest]);
}
