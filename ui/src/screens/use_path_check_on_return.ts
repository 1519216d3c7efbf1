// When the window comes back to the user (it regains the focus, or is shown again), plug-ins may
// have been installed or removed meanwhile: the store checks the shown scan's paths again.
import { useEffect } from "react";
import { useApp } from "./use_app";

export function usePathCheckOnReturn(): void {
  const checkExistingPaths = useApp((state) => state.library.checkExistingPaths);
  useEffect(() => {
    // Focus moving between the page's own controls does not reach the window: only its own does.
    const onFocus = (event: FocusEvent) => {
      if (event.target === window) checkExistingPaths();
    };
    const onVisibilityChange = () => {
      if (document.visibilityState === "visible") checkExistingPaths();
    };
    window.addEventListener("focus", onFocus);
    document.addEventListener("visibilitychange", onVisibilityChange);
    return () => {
      window.removeEventListener("focus", onFocus);
      document.removeEventListener("visibilitychange", onVisibilityChange);
    };
  }, [checkExistingPaths]);
}
