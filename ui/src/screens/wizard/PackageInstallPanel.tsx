// The package manager's way back: the command that installs a plug-in's packages, or every package
// of the missing plug-ins, shown whole so that it can be read before it is run, with a Copy button.
import { useId } from "react";
import type { PackageInstall } from "../../library/package_install";
import { distributionFamilyOf } from "../../library/package_install";
import { useApp } from "../use_app";

/** This computer's distribution family, which decides whether a command can be given. */
export function useDistributionFamily(): string {
  return useApp((state) => distributionFamilyOf(state.library.machine));
}

/** The label above one plug-in's command. */
export function pluginInstallLabel(install: PackageInstall): string {
  return install.packages.length === 1
    ? "Install its package with this command:"
    : "Install its packages with this command:";
}

/** The label above the command for every missing plug-in. */
export function allInstallLabel(install: PackageInstall): string {
  const count = install.packages.length;
  return `Install the ${count === 1 ? "package" : `${count} packages`} of the missing plugins with one command:`;
}

interface PackageInstallPanelProps {
  install: PackageInstall;
  /** What the command brings back, as the panel's label says it. */
  label: string;
}

export function PackageInstallPanel({ install, label }: PackageInstallPanelProps) {
  const copyInstallCommand = useApp((state) => state.wizard.copyInstallCommand);
  const commandId = useId();
  return (
    <div className="plan-panel package-install">
      <div className="plan-panel__method">
        <span className="plan-panel__label">Method</span>
        <span className="plan-panel__method-name">{install.method}</span>
      </div>
      <p className="package-install__label">{label}</p>
      <div className="package-install__row">
        <code className="package-install__command" id={commandId}>
          {install.command}
        </code>
        <button
          type="button"
          className="button button--small button--secondary"
          aria-describedby={commandId}
          onClick={() => void copyInstallCommand(install.command)}
        >
          Copy
        </button>
      </div>
    </div>
  );
}
