// The first-run screen, shown while there is no scan at all.
import { defaultScanFormatsText } from "../library/formats";
import { currentPlatform } from "../library/installed";
import { useApp } from "./use_app";

const steps = [
  { title: "Scan this computer", text: `Find your ${defaultScanFormatsText(currentPlatform())} plugins.` },
  { title: "Review your library", text: "See vendors, formats, versions, and install locations." },
  { title: "Back it up", text: "Create an account to sync scans and notes across devices." },
];

export function Onboarding() {
  const openScanSettings = useApp((state) => state.dialogs.openScanSettings);
  return (
    <section className="onboarding card" aria-labelledby="onboarding-heading">
      <div className="onboarding__intro">
        <div className="eyebrow">Start here</div>
        <h1 id="onboarding-heading" className="onboarding__heading">
          Build your plugin backup in one scan.
        </h1>
        <p className="onboarding__text">
          Rackward scans your installed audio plugins and creates a searchable inventory you can use when you
          upgrade, reinstall, or move to a new machine.
        </p>
        <div className="onboarding__action">
          <button type="button" className="button button--primary button--large" onClick={openScanSettings}>
            Scan My Plugins
          </button>
          <span className="onboarding__note">Your first scan stays local until you create an account.</span>
        </div>
      </div>
      <ol className="numbered-steps">
        {steps.map((step, index) => (
          <li key={step.title}>
            <span className="numbered-steps__number">{index + 1}</span>
            <span>
              <strong className="numbered-steps__title">{step.title}</strong>
              <span className="numbered-steps__text">{step.text}</span>
            </span>
          </li>
        ))}
      </ol>
    </section>
  );
}
