// The footer: the running version and the support address.
import { useApp } from "./use_app";

export function Footer({ supportEmail }: { supportEmail: string }) {
  const version = useApp((state) => state.settings.appVersion);
  const openSupportMail = useApp((state) => state.window.openSupportMail);
  return (
    <footer className="footer">
      <span>{version ? `Version ${version}` : "Version loading..."}</span>
      <button type="button" className="footer__support" onClick={() => void openSupportMail()}>
        {supportEmail}
      </button>
    </footer>
  );
}
