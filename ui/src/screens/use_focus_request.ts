// Moves keyboard focus where the store asks, once the screens have drawn the change behind it and
// every dialog has closed.
import { useEffect } from "react";
import type { FocusRequest } from "../library/focus_request";
import { useAnyDialogOpen } from "./dialogs/DialogStack";
import { useApp } from "./use_app";

function withData(name: string, value: string): HTMLElement | null {
  const elements = document.querySelectorAll<HTMLElement>(`[data-${name}]`);
  return Array.from(elements).find((element) => element.getAttribute(`data-${name}`) === value) ?? null;
}

/** The element a request names on the current page, or the closest stand-in for it. */
function focusElementFor(request: FocusRequest): HTMLElement | null {
  const library = () =>
    document.querySelector<HTMLElement>("[data-focus-vendor]") ?? withData("focus-target", "search");
  switch (request.target) {
    case "plugin":
      return withData("focus-plugin", request.key) ?? library();
    case "vendor":
      return withData("focus-vendor", request.name.toLowerCase()) ?? library();
    case "library":
      return library();
    case "scan-button":
      return withData("focus-target", "scan-button");
    case "scan-history": {
      const history = withData("focus-target", "scan-history");
      return history && !history.hasAttribute("disabled") ? history : withData("focus-target", "scan-button");
    }
  }
}

export function useFocusRequest(): void {
  const request = useApp((state) => state.window.focusRequest);
  const clearFocusRequest = useApp((state) => state.window.clearFocusRequest);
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
