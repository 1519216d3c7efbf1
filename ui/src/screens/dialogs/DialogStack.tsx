// The order of the open dialogs. Layers stack in a fixed order (first-scan screen, update notice,
// scan progress, all others); within a layer the dialog opened last is on top. Only the top dialog
// takes Escape and the keyboard; the page and the dialogs below it are inert. When a dialog
// closes, the focus goes back to where it was when the dialog opened, or to a neighbour of that
// place when it is gone.
import {
  createContext,
  type ReactNode,
  type RefObject,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";

/** Stacking order, top first: first-scan screen, update notice, scan progress, all others. */
export type DialogLayer = "first-scan" | "update" | "progress" | "standard";

const layerRank: Record<DialogLayer, number> = { standard: 1, progress: 2, update: 3, "first-scan": 4 };

interface StackEntry {
  id: number;
  layer: DialogLayer;
  panel: RefObject<HTMLElement | null>;
  /** Read at the moment of the key press, so that it is always the dialog's current cancel action. */
  cancel: RefObject<(() => void) | undefined>;
}

interface DialogStackValue {
  entries: StackEntry[];
  open(entry: Omit<StackEntry, "id">): number;
  /** Removes a dialog; `returnFocus` lists where the focus may go, best first. */
  close(id: number, returnFocus: HTMLElement[]): void;
  /** The element that the last pointer press landed on, for buttons that take no focus on a click. */
  lastPressed: RefObject<HTMLElement | null>;
}

const DialogStackContext = createContext<DialogStackValue | null>(null);

const focusableSelector =
  'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The keyboard-focusable elements within a root, in document order. */
export function focusableWithin(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(focusableSelector));
}

function topEntry(entries: readonly StackEntry[]): StackEntry | undefined {
  let top: StackEntry | undefined;
  for (const entry of entries) {
    if (
      !top ||
      layerRank[entry.layer] > layerRank[top.layer] ||
      (layerRank[entry.layer] === layerRank[top.layer] && entry.id > top.id)
    )
      top = entry;
  }
  return top;
}

function canTakeFocus(element: HTMLElement): boolean {
  return element.isConnected && !element.closest("[inert]") && !element.matches(":disabled");
}

export function DialogStackProvider({ children }: { children: ReactNode }) {
  const [entries, setEntries] = useState<StackEntry[]>([]);
  const entriesRef = useRef<StackEntry[]>([]);
  const nextId = useRef(1);
  const pendingFocus = useRef<HTMLElement[] | null>(null);
  const lastPressed = useRef<HTMLElement | null>(null);

  const update = useCallback((change: (current: StackEntry[]) => StackEntry[]) => {
    entriesRef.current = change(entriesRef.current);
    setEntries(entriesRef.current);
  }, []);

  const open = useCallback(
    (entry: Omit<StackEntry, "id">) => {
      const id = nextId.current++;
      update((current) => [...current, { ...entry, id }]);
      return id;
    },
    [update],
  );

  const close = useCallback(
    (id: number, returnFocus: HTMLElement[]) => {
      pendingFocus.current = returnFocus;
      update((current) => current.filter((entry) => entry.id !== id));
    },
    [update],
  );

  // The focus goes back once the dialogs below are no longer inert, and never away from a dialog
  // that has opened on top in the meantime.
  useEffect(() => {
    const candidates = pendingFocus.current;
    if (!candidates) return;
    pendingFocus.current = null;
    const top = topEntry(entries)?.panel.current ?? null;
    if (top?.contains(document.activeElement)) return;
    const target = candidates.find((element) => canTakeFocus(element) && (!top || top.contains(element)));
    // The page stays where it was: the place the focus goes back to was in view when the dialog opened.
    (target ?? top)?.focus({ preventScroll: true });
  }, [entries]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      const top = topEntry(entriesRef.current);
      if (!top) return;
      event.preventDefault();
      top.cancel.current?.();
    };
    const onPointerDown = (event: Event) => {
      lastPressed.current = event.target instanceof HTMLElement ? event.target : null;
    };
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("pointerdown", onPointerDown, true);
    };
  }, []);

  const value = useMemo(() => ({ entries, open, close, lastPressed }), [entries, open, close]);
  return <DialogStackContext.Provider value={value}>{children}</DialogStackContext.Provider>;
}

function useDialogStack(): DialogStackValue {
  const stack = useContext(DialogStackContext);
  if (!stack) throw new Error("A dialog needs the dialog stack around it.");
  return stack;
}

/** Whether any dialog is open, so that the page below can be made inert. */
export function useAnyDialogOpen(): boolean {
  return useDialogStack().entries.length > 0;
}

/**
 * The places where the focus may go back to when a dialog closes: the element that opened it,
 * then the focusable elements after it and before it, nearest first.
 */
function returnFocusCandidates(opener: HTMLElement | null, panel: HTMLElement | null): HTMLElement[] {
  if (!opener || opener === document.body) return [];
  const focusable = focusableWithin(document).filter((element) => !panel?.contains(element));
  const index = focusable.indexOf(opener);
  if (index < 0) return [opener];
  return [opener, ...focusable.slice(index + 1), ...focusable.slice(0, index).reverse()];
}

/** Places a dialog in the stack while it is open; gives its z-index and whether it is on top. */
export function useStackedDialog(
  layer: DialogLayer,
  panel: RefObject<HTMLElement | null>,
  onCancel: (() => void) | undefined,
): { zIndex: number; isTop: boolean } {
  const stack = useDialogStack();
  const cancel = useRef(onCancel);
  cancel.current = onCancel;
  const [id, setId] = useState(0);
  const { open, close, lastPressed } = stack;

  useEffect(() => {
    const focused = document.activeElement;
    const opener =
      focused instanceof HTMLElement && focused !== document.body && !panel.current?.contains(focused)
        ? focused
        : lastPressed.current;
    const returnFocus = returnFocusCandidates(opener, panel.current);
    const element = panel.current;
    const preferred = element?.querySelector<HTMLElement>("[data-autofocus]");
    (preferred ?? element)?.focus();
    const opened = open({ layer, panel, cancel });
    setId(opened);
    return () => close(opened, returnFocus);
  }, [layer, panel, open, close, lastPressed]);

  // A text field that leaves the page with the focus leaves its caret behind, and WebKit scrolls the
  // page to wherever that caret lands. Let go of the focus while the panel is still in the page.
  useLayoutEffect(() => {
    const element = panel.current;
    return () => {
      const focused = document.activeElement;
      if (focused instanceof HTMLElement && element?.contains(focused)) focused.blur();
    };
  }, [panel]);

  const sameLayer = stack.entries.filter((entry) => entry.layer === layer);
  const position = Math.max(
    0,
    sameLayer.findIndex((entry) => entry.id === id),
  );
  return {
    zIndex: layerRank[layer] * 100 + position,
    // Until the stack has placed it, a dialog that has just opened counts as the top one.
    isTop: id === 0 || topEntry(stack.entries)?.id === id,
  };
}
