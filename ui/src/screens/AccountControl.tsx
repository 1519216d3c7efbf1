// The top bar's account control: the signed-in e-mail address with "New recovery code" and
// "Sign out", or "Sign In".
import { UserRound } from "lucide-react";
import { useEffect, useRef } from "react";
import { useApp } from "./use_app";

export function AccountControl() {
  const email = useApp((state) => state.account.session?.email);
  const signedIn = useApp((state) => state.account.session !== null);
  const busy = useApp((state) => state.account.busy);
  const signOut = useApp((state) => state.account.signOut);
  const openAccountDialog = useApp((state) => state.account.openDialog);
  const keyHeldHere = useApp((state) => state.account.noteKey.status === "ready");
  const openNoteKeyDialog = useApp((state) => state.account.openNoteKeyDialog);
  const signInButton = useRef<HTMLButtonElement>(null);
  const wasSignedIn = useRef(signedIn);

  // "Sign out" goes away with the session: the focus it held moves to "Sign In", not to the page.
  useEffect(() => {
    const signedOutNow = wasSignedIn.current && !signedIn;
    wasSignedIn.current = signedIn;
    const focus = document.activeElement;
    if (signedOutNow && (focus === null || focus === document.body)) signInButton.current?.focus();
  }, [signedIn]);

  if (signedIn) {
    return (
      <div className="account-pill">
        <UserRound size={14} aria-hidden="true" />
        <span className="account-pill__email">{email}</span>
        {/* Only a computer that holds the notes key can wrap it under a new code. */}
        {keyHeldHere && (
          <button
            type="button"
            className="button button--quiet button--small"
            onClick={() => openNoteKeyDialog("new-code")}
          >
            New recovery code
          </button>
        )}
        <button
          type="button"
          className="button button--quiet button--small"
          // Not disabled: a disabled button drops the keyboard focus to the page.
          aria-disabled={busy}
          onClick={() => void signOut()}
        >
          Sign out
        </button>
      </div>
    );
  }
  return (
    <button
      ref={signInButton}
      type="button"
      className="button button--secondary"
      onClick={() => openAccountDialog("signin", "stash-wizard")}
    >
      <UserRound size={16} aria-hidden="true" />
      Sign In
    </button>
  );
}
