// The all-mode body of the wizard: the count of missing plug-ins and their vendor groups, each
// plug-in with its "Start" button and, for the active one, its saved info and plan.
import { useEffect, useRef } from "react";
import { planDownloadUrl, reinstallLink } from "../../library/links";
import { pluginKey } from "../../library/names";
import { packageInstallFor, packageInstallForAll } from "../../library/package_install";
import type { LibraryPlugin } from "../../library/records";
import type { AllWizard } from "../../library/reinstall_wizard";
import { hasPlan, isActiveWizardPlugin } from "../../library/reinstall_wizard";
import type { VendorGroup } from "../../library/vendors";
import { useApp } from "../use_app";
import {
  allInstallLabel,
  PackageInstallPanel,
  pluginInstallLabel,
  useDistributionFamily,
} from "./PackageInstallPanel";
import { PlanPanel } from "./PlanPanel";
import { PlanErrorPanel, PlanLoadingPanel } from "./PlanStatusPanels";
import { SavedInfoCard } from "./SavedInfoCard";

const allModeStepLimit = 4;

export function MissingPluginList({ wizard }: { wizard: AllWizard }) {
  const count = wizard.missingPlugins.length;
  const installAll = packageInstallForAll(wizard.missingPlugins, useDistributionFamily());
  return (
    <>
      <div className="wizard-count">
        <span className="wizard-count__label">Missing plugins</span>
        <span className="wizard-count__number">{count}</span>
        <p className="wizard-count__text">
          The Reinstall Wizard keeps you in one workflow, helps you reinstall one plugin at a time, then lets
          you verify what still needs attention.
        </p>
      </div>
      {installAll && (
        <div className="wizard-all-packages">
          <PackageInstallPanel install={installAll} label={allInstallLabel(installAll)} />
        </div>
      )}
      <div className="wizard-groups">
        {wizard.groupedMissing.map((group) => (
          <WizardGroup
            key={group.name}
            group={group}
            wizard={wizard}
            expanded={wizard.expandedWizardVendors[group.name] === true}
          />
        ))}
      </div>
    </>
  );
}

function WizardGroup({
  group,
  wizard,
  expanded,
}: {
  group: VendorGroup;
  wizard: AllWizard;
  expanded: boolean;
}) {
  const toggleWizardVendor = useApp((state) => state.wizard.toggleVendor);
  const bodyId = `wizard-group-${pluginKey({ name: group.name, paths: [] })}`;
  return (
    <section className="wizard-group">
      <button
        type="button"
        className="wizard-group__heading"
        aria-expanded={expanded}
        aria-controls={expanded ? bodyId : undefined}
        onClick={() => toggleWizardVendor(group.name)}
      >
        <span className="wizard-group__title">
          <strong className="wizard-group__name">{group.name}</strong>
          <span className="wizard-group__count">{`${group.plugins.length} missing`}</span>
        </span>
        <span className="wizard-group__indicator" aria-hidden="true">
          {expanded ? "⌃" : "⌄"}
        </span>
      </button>
      {expanded && (
        <div className="wizard-group__plugins" id={bodyId}>
          {group.plugins.map((plugin) => (
            <WizardPluginCard
              key={pluginKey(plugin)}
              plugin={plugin}
              active={isActiveWizardPlugin(wizard, plugin)}
            />
          ))}
        </div>
      )}
    </section>
  );
}

function WizardPluginCard({ plugin, active }: { plugin: LibraryPlugin; active: boolean }) {
  const wizardPlan = useApp((state) => state.wizard.plan);
  const selectWizardPlugin = useApp((state) => state.wizard.selectPlugin);
  const openDownloadLink = useApp((state) => state.window.openDownloadLink);
  const openScanSettings = useApp((state) => state.dialogs.openScanSettings);
  const card = useRef<HTMLElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const loading = active && wizardPlan.loading;
  const formats = plugin.formats.length > 0 ? plugin.formats.join(", ") : "Format unknown";
  const install = packageInstallFor(plugin, useDistributionFamily());

  // The button is disabled while the plan loads, which takes the focus from it; the focus comes
  // back to it (or to the card while it is disabled) instead of falling out of the dialog.
  useEffect(() => {
    if (!active) return;
    const focused = document.activeElement;
    const lost = !focused || focused === document.body || focused.matches(":disabled");
    if (!lost) return;
    if (loading) card.current?.focus();
    else button.current?.focus();
  }, [active, loading]);

  // A plan that arrives is brought into view within the scrolling group list.
  const planShown = active && hasPlan(wizardPlan) && !wizardPlan.loading;
  useEffect(() => {
    if (planShown) card.current?.scrollIntoView?.({ block: "start" });
  }, [planShown]);

  const link = active ? planDownloadUrl(wizardPlan.plan) : "";
  return (
    <article ref={card} className={`wizard-plugin${active ? " is-active" : ""}`} tabIndex={-1}>
      <div className="wizard-plugin__row">
        <div className="wizard-plugin__title">
          <strong className="wizard-plugin__name">{plugin.name}</strong>
          <span className="wizard-plugin__formats">{formats}</span>
        </div>
        <button
          ref={button}
          type="button"
          className={`button button--small ${active ? "button--secondary" : "button--primary"}`}
          disabled={loading}
          aria-label={`${active ? (loading ? "Loading..." : "Collapse") : "Start"} ${plugin.name}`}
          onClick={() => void selectWizardPlugin(plugin)}
        >
          {active ? (loading ? "Loading..." : "Collapse") : "Start"}
        </button>
      </div>
      {active && (
        <div className="wizard-plugin__detail">
          <SavedInfoCard plugin={plugin} />
          {install && <PackageInstallPanel install={install} label={pluginInstallLabel(install)} />}
          {wizardPlan.loading && <PlanLoadingPanel compact />}
          {wizardPlan.error !== "" && (
            <PlanErrorPanel
              error={wizardPlan.error}
              downloadLink={reinstallLink(plugin)}
              onDownload={(chosen) => void openDownloadLink(chosen)}
            />
          )}
          {planShown && (
            <>
              <PlanPanel plan={wizardPlan.plan} stepLimit={allModeStepLimit} />
              <div className="wizard-plugin__actions">
                {link !== "" && (
                  <button
                    type="button"
                    className="button button--small button--primary"
                    onClick={() => void openDownloadLink(link)}
                  >
                    Download
                  </button>
                )}
                <button
                  type="button"
                  className="button button--small button--secondary"
                  onClick={openScanSettings}
                >
                  Verify with Re-scan
                </button>
              </div>
            </>
          )}
        </div>
      )}
    </article>
  );
}
