// What became of the user's last action while the wizard is open (a download that could not open,
// a plan found, a re-scan done), shown inside the wizard where the user is looking and announced by
// the screen reader. The status line below the wizard says the same; the wizard only shows what was
// said after it opened.
import { useState } from "react";
import { useApp } from "../use_app";

export function WizardOutcome() {
  const status = useApp((state) => state.window.status);
  const [statusAtOpen] = useState(status);
  const outcome = status === statusAtOpen ? "" : status;
  return (
    <p className="wizard-outcome" role="status">
      {outcome}
    </p>
  );
}
