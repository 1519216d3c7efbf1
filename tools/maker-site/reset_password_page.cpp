// The reset page's text. The auth server sends the browser here with the recovery result in the
// address: a one-time code in the query, or a session in the fragment, which never reaches the
// site's server. The script hands it on to rackward://reset-password and takes it out of the
// address bar and the history, since it is a credential.
#include "reset_password_page.hpp"

namespace rackward::maker_site {

std::string_view reset_password_page() {
  return R"HTML(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="referrer" content="no-referrer">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Reset your password</title>
<script src="/reset-password.js" defer></script>
</head>
<body>
<h1>Reset your password</h1>
<p id="reset-status">Open the link in the password reset e-mail on the computer where Rackward is installed.</p>
<p><a id="open-rackward" href="rackward://reset-password" hidden>Open Rackward</a></p>
</body>
</html>
)HTML";
}

std::string_view reset_password_script() {
  return R"JS(// Hands the recovery result in this page's address to the Rackward application.
(() => {
  const result = location.search + location.hash;
  if (result === "") return;
  const target = "rackward://reset-password" + result;
  history.replaceState(null, "", location.pathname);
  const button = document.getElementById("open-rackward");
  button.href = target;
  button.hidden = false;
  document.getElementById("reset-status").textContent =
    "Rackward opens to let you choose a new password. If it does not, press Open Rackward.";
  location.href = target;
})();
)JS";
}

}  // namespace rackward::maker_site
