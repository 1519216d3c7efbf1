// A rebuild plan as the wizard shows it: method, manager, official link, licensing flags, the
// steps and the notes.
import { planDownloadUrl } from "../../library/links";
import { planFlags, planManagerName, planMethodText, planNotes, planSteps } from "../../library/rebuild_plan";
import { useApp } from "../use_app";
import { LinkifiedText } from "./LinkifiedText";

interface PlanPanelProps {
  plan: unknown;
  /** How many steps to show; all when absent. */
  stepLimit?: number;
}

export function PlanPanel({ plan, stepLimit }: PlanPanelProps) {
  const openDownloadLink = useApp((state) => state.window.openDownloadLink);
  const manager = planManagerName(plan);
  const link = planDownloadUrl(plan);
  const flags = planFlags(plan);
  const steps = planSteps(plan, stepLimit);
  const notes = planNotes(plan);
  return (
    <div className="plan-panel">
      <div className="plan-panel__method">
        <span className="plan-panel__label">Method</span>
        <span className="plan-panel__method-name">{planMethodText(plan)}</span>
      </div>
      {manager !== "" && (
        <p className="plan-panel__manager">
          Recommended manager: <strong>{manager}</strong>
        </p>
      )}
      {link !== "" && (
        <div className="plan-panel__link">
          <span className="plan-panel__label">Official link</span>
          <button
            type="button"
            className="link-button link-button--break"
            onClick={() => void openDownloadLink(link)}
          >
            {link}
          </button>
        </div>
      )}
      {flags.length > 0 && (
        <ul className="plan-panel__flags" aria-label="Licensing">
          {flags.map((flag) => (
            <li key={flag} className="tag tag--flag">
              {flag}
            </li>
          ))}
        </ul>
      )}
      {steps.length > 0 && (
        <ol className="plan-panel__steps">
          {steps.map((step, index) => (
            // biome-ignore lint/suspicious/noArrayIndexKey: steps are shown in their fixed order
            <li key={index}>
              <LinkifiedText text={step} />
            </li>
          ))}
        </ol>
      )}
      {notes !== "" && (
        <p className="plan-panel__notes">
          <LinkifiedText text={notes} />
        </p>
      )}
    </div>
  );
}
