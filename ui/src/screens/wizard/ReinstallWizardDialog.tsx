// The Reinstall Wizard: for one plug-in, or for every missing plug-in of the view grouped by
// vendor, the rebuild plan beside the user's saved reinstall info.
import { packageInstallFor } from "../../library/package_install";
import type { SingleWizard, WizardState } from "../../library/reinstall_wizard";
import { hasPlan } from "../../library/reinstall_wizard";
import { Dialog } from "../dialogs/Dialog";
import { useApp } from "../use_app";
import { MissingPluginList } from "./MissingPluginList";
import { PackageInstallPanel, pluginInstallLabel, useDistributionFamily } from "./PackageInstallPanel";
import { PlanPanel } from "./PlanPanel";
import { PlanErrorPanel, PlanLoadingPanel } from "./PlanStatusPanels";
import { SavedInfoCard } from "./SavedInfoCard";
import { WizardOutcome } from "./WizardOutcome";
import "./wizard.css";

export function ReinstallWizardDialog({ wizard }: { wizard: WizardState }) {
  const loading = useApp((state) => state.wizard.plan.loading);
  const planShown = useApp((state) => hasPlan(state.wizard.plan) && !state.wizard.plan.loading);
  const closeWizard = useApp((state) => state.wizard.close);
  const openScanSettings = useApp((state) => state.dialogs.openScanSettings);
  const downloadFromPlan = useApp((state) => state.wizard.downloadFromPlan);
  return (
    <Dialog
      labelledBy="wizard-heading"
      onCancel={closeWizard}
      className="dialog--wizard"
      backdropClassName="dialog-backdrop--wizard"
    >
      <header className="wizard-header">
        <span className="dialog__symbol" aria-hidden="true">
          ↻
        </span>
        <div>
          <p className="wizard-header__eyebrow">Rackward</p>
          <h2 id="wizard-heading" className="dialog__heading">
            Reinstall Wizard
          </h2>
          {wizard.mode === "single" && (
            <p className="dialog__subtitle">{`${wizard.title} · ${wizard.subtitle}`}</p>
          )}
        </div>
      </header>
      <div className="wizard-body">
        {wizard.mode === "single" ? (
          <SinglePluginBody wizard={wizard} />
        ) : (
          <MissingPluginList wizard={wizard} />
        )}
      </div>
      <WizardOutcome />
      <div className="dialog__buttons">
        <button type="button" className="button button--quiet" disabled={loading} onClick={closeWizard}>
          Close
        </button>
        {wizard.mode === "all" && (
          <button type="button" className="button button--secondary" onClick={openScanSettings}>
            Verify with Re-scan
          </button>
        )}
        {wizard.mode === "single" && planShown && (
          <button type="button" className="button button--primary" onClick={() => void downloadFromPlan()}>
            Download
          </button>
        )}
      </div>
    </Dialog>
  );
}

function SinglePluginBody({ wizard }: { wizard: SingleWizard }) {
  const wizardPlan = useApp((state) => state.wizard.plan);
  const openDownloadLink = useApp((state) => state.window.openDownloadLink);
  const install = packageInstallFor(wizard.plugin, useDistributionFamily());
  return (
    <>
      <SavedInfoCard plugin={wizard.plugin} />
      {install && <PackageInstallPanel install={install} label={pluginInstallLabel(install)} />}
      {wizardPlan.loading && <PlanLoadingPanel />}
      {wizardPlan.error !== "" && (
        <PlanErrorPanel
          error={wizardPlan.error}
          downloadLink={wizard.plugin.reinstallUrl}
          onDownload={(link) => void openDownloadLink(link)}
        />
      )}
      {hasPlan(wizardPlan) && !wizardPlan.loading && <PlanPanel plan={wizardPlan.plan} />}
    </>
  );
}
