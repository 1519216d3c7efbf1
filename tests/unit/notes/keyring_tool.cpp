// A small tool for the command-line checks of the notes keys against a real Secret Service: it
// stores a notes key as the first versions of Rackward did (purpose=notes alone), lists the keys,
// and removes them, as a keyring reset does.
//   keyring_tool store-first-version-key KEY_TEXT
//   keyring_tool count PURPOSE
//   keyring_tool remove PURPOSE
#include <iostream>
#include <string>

#include "platform/linux/secret_service_session.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: keyring_tool store-first-version-key KEY_TEXT | count PURPOSE | remove PURPOSE\n";
    return 2;
  }
  const std::string action = argv[1];
  const std::string value = argv[2];
  auto session = rackward::open_secret_service_session();
  if (!session.ok()) {
    std::cerr << "keyring_tool: " << session.error() << "\n";
    return 1;
  }
  auto& service = *session.value();
  if (action == "store-first-version-key") {
    const auto stored = service.store_secret({{"purpose", "notes"}}, "Rackward reinstall notes key", value);
    if (!stored.ok()) std::cerr << "keyring_tool: " << stored.error() << "\n";
    return stored.ok() ? 0 : 1;
  }
  if (action == "count") {
    const auto found = service.find_secrets({{"purpose", value}});
    if (!found.ok()) std::cerr << "keyring_tool: " << found.error() << "\n";
    if (found.ok()) std::cout << found.value().size() << "\n";
    return found.ok() ? 0 : 1;
  }
  if (action == "remove") {
    const auto removed = service.remove_secrets({{"purpose", value}});
    if (!removed.ok()) std::cerr << "keyring_tool: " << removed.error() << "\n";
    return removed.ok() ? 0 : 1;
  }
  std::cerr << "keyring_tool: unknown action " << action << "\n";
  return 2;
}
