// An overlay over the whole window: a dimmed backdrop that blocks what lies below and a centred
// panel. The backdrop and Escape do what the dialog's cancel action does, where it has one; the
// dialog stack decides which open dialog is on top and takes them.
import { type CSSProperties, type KeyboardEvent, type ReactNode, useRef } from "react";
import { type DialogLayer, focusableWithin, useStackedDialog } from "./DialogStack";

export type { DialogLayer } from "./DialogStack";

interface DialogProps {
  layer?: DialogLayer;
  labelledBy: string;
  onCancel?: () => void;
  className?: string;
  backdropClassName?: string;
  style?: CSSProperties;
  children: ReactNode;
}

export function Dialog({
  layer = "standard",
  labelledBy,
  onCancel,
  className,
  backdropClassName,
  style,
  children,
}: DialogProps) {
  const panel = useRef<HTMLDivElement>(null);
  // A press that starts inside the panel and ends on the backdrop (a text selection) is no backdrop click.
  const pressedOnBackdrop = useRef(false);
  const { zIndex, isTop } = useStackedDialog(layer, panel, onCancel);

  // Tab and Shift+Tab stay within the panel.
  function handleKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.key !== "Tab" || !panel.current) return;
    const focusable = focusableWithin(panel.current);
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    if (!first || !last) {
      event.preventDefault();
      return;
    }
    if (event.shiftKey && (document.activeElement === first || document.activeElement === panel.current)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  }

  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: the backdrop is a pointer target only; Escape is handled by the dialog stack
    // biome-ignore lint/a11y/useKeyWithClickEvents: the dialog stack hands Escape to the top dialog
    <div
      className={`dialog-backdrop dialog-backdrop--${layer} ${backdropClassName ?? ""}`}
      style={{ zIndex }}
      inert={!isTop}
      onMouseDown={(event) => {
        pressedOnBackdrop.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget && pressedOnBackdrop.current) onCancel?.();
        pressedOnBackdrop.current = false;
      }}
    >
      <div
        ref={panel}
        className={`dialog ${className ?? ""}`}
        style={style}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        tabIndex={-1}
        onKeyDown={handleKeyDown}
      >
        {children}
      </div>
    </div>
  );
}
