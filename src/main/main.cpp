// Start-up: reads the command line, then either answers from the terminal or opens the window.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "actions/machine_id.hpp"
#include "common/service_settings.hpp"
#include "local_data/local_data_store.hpp"
#include "local_data/scan_listing.hpp"
#include "main/app_link.hpp"
#include "main/asset_server.hpp"
#include "main/command_line.hpp"
#include "main/command_table.hpp"
#include "main/dispatcher.hpp"
#include "main/link_policy.hpp"
#include "main/terminal_commands.hpp"
#include "platform/application_folders.hpp"
#include "platform/file_actions.hpp"
#include "platform/note_key_store.hpp"
#include "platform/window_shell.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace {

constexpr const char* application_version = RACKWARD_VERSION;

int run_invoke(rackward::CommandContext& context, const rackward::CommandLine& line) {
  // "-" reads the arguments from standard input, where they may be longer than a command line allows.
  auto arguments = line.arguments.value_or("");
  if (arguments == "-") {
    std::ostringstream input;
    input << std::cin.rdbuf();
    arguments = std::move(input).str();
  }
  const auto result = rackward::dispatch_text(context, line.command, arguments);
  switch (result.status) {
    case rackward::DispatchResult::Status::resolved:
      std::cout << result.value_json() << std::endl;
      return 0;
    case rackward::DispatchResult::Status::failed:
      std::cout.flush();
      std::cerr << result.message << std::endl;
      return 1;
    case rackward::DispatchResult::Status::rejected:
      std::cout.flush();
      std::cerr << "rackward: " << result.message << std::endl;
      return 2;
  }
  return 2;
}

// `rackward scans`: the stored scans, read without changing anything.
int run_scans(rackward::FileActions& file_actions, const rackward::CommandLine& line,
              const std::optional<std::filesystem::path>& data_folder) {
  rackward::LocalDataStore store(data_folder, rackward::LocalDataAccess::read_only);
  const auto scans = rackward::list_stored_scans(store);
  if (!scans.ok()) {
    std::cerr << scans.error() << std::endl;
    return 1;
  }
  const auto identity = file_actions.machine_identity();
  // Only read: a listing makes no machine id where none was kept.
  const auto machine_id = data_folder ? rackward::read_machine_id(*data_folder) : std::string();
  const rackward::ComputerIdentity here{machine_id, identity.name, identity.platform};
  if (line.json) {
    std::cout << rackward::scan_listing_json_text(scans.value(), here) << std::endl;
  } else if (scans.value().empty()) {
    std::cout << "No scans are stored in " << store.file().value_or(std::filesystem::path()).string() << "."
              << std::endl;
  } else {
    std::cout << rackward::scan_listing_text(scans.value(), here) << std::flush;
  }
  return 0;
}

// The folder of the application's data: --data-dir DIR made absolute, as the window takes it, or
// the platform's folder for it.
std::optional<std::filesystem::path> data_folder_of(const rackward::CommandLine& line) {
  if (line.data_dir.empty()) return rackward::application_data_folder();
  std::error_code error;
  const auto absolute = std::filesystem::absolute(line.data_dir, error);
  return (error ? std::filesystem::path(line.data_dir) : absolute).lexically_normal();
}

int run_window(rackward::CommandContext& context, const rackward::CommandLine& line) {
  rackward::WindowOptions options;
  options.title = "rackward";
  options.width = 1200;
  options.height = 850;
  options.data_dir = line.data_dir;
  options.automation = line.automation;
  options.app_version = application_version;
  options.site_url = context.services.site_url;
  options.cloud_url = context.services.cloud_url;
  options.cloud_key = context.services.cloud_key;
  options.serve_asset = [](const std::string& path) {
    return rackward::serve_asset(rackward::embedded_assets(), path);
  };
  options.invoke = [&context](const std::string& command, const nlohmann::json* arguments) {
    // The window's view of a call is one settled promise: a rejection before the command runs
    // reaches the page as an error string just like a command's own failure.
    auto result = rackward::dispatch(context, command, arguments);
    if (result.status == rackward::DispatchResult::Status::resolved) {
      return rackward::BridgeReply{rackward::BridgeReply::Kind::result, std::move(result).value_json()};
    }
    return rackward::BridgeReply{rackward::BridgeReply::Kind::error, result.message};
  };
  options.may_open_link = rackward::link_may_be_opened;
  options.link = line.link;
  options.read_link = [](std::string_view link) -> std::optional<std::string> {
    const auto read = rackward::read_app_link(link);
    if (!read.ok()) return std::nullopt;
    return read.value().dump();
  };
  options.file_use_of = [](std::string_view command) {
    switch (rackward::file_argument_of(command)) {
      case rackward::FileArgument::written:
        return rackward::ChosenFileUse::written;
      case rackward::FileArgument::read:
        return rackward::ChosenFileUse::read;
      case rackward::FileArgument::none:
        break;
    }
    return rackward::ChosenFileUse::none;
  };
  // Read once at start, and only for a window under automation: the page has no way to it.
  if (const char* chosen = std::getenv("RACKWARD_AUTOMATION_CHOSEN_FILE"); line.automation && chosen != nullptr) {
    options.automation_chosen_file = chosen;
  }
  return rackward::run_window(options);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto line = rackward::parse_command_line(arguments);
  if (line.mode == rackward::CommandLine::Mode::usage_error) {
    std::cerr << "rackward: " << line.error << std::endl;
    return 2;
  }
  if (line.mode == rackward::CommandLine::Mode::version) {
    std::cout << application_version << std::endl;
    return 0;
  }
  if (!line.link.empty()) {
    if (const auto read = rackward::read_app_link(line.link); !read.ok()) {
      std::cerr << "rackward: " << read.error() << std::endl;
      return 2;
    }
    // A link may carry a one-time code or a session's tokens: it leaves the process's visible
    // command line, which other users of this computer can read, once it has been copied.
    for (int index = 1; index < argc; ++index) {
      if (rackward::is_app_link(argv[index])) std::memset(argv[index], 'x', std::strlen(argv[index]));
    }
  }
  if (line.mode == rackward::CommandLine::Mode::help) {
    std::cout << line.help << std::flush;
    return 0;
  }
  const auto file_actions = rackward::make_native_file_actions();
  const auto data_folder = data_folder_of(line);
  // A listing changes nothing, not even the place of earlier files.
  if (line.mode == rackward::CommandLine::Mode::scans) return run_scans(*file_actions, line, data_folder);
  const bool only_reads = line.mode == rackward::CommandLine::Mode::diff;
  if (!only_reads) {
    rackward::move_earlier_application_files();
    // A data folder found open to other users is closed to them before any command reads from it.
    if (const auto folder = rackward::application_data_folder(); folder && std::filesystem::is_directory(*folder)) {
      rackward::private_application_data_folder();
    }
  }
  const auto note_keys = rackward::make_native_note_key_store();
  rackward::VendorCatalogueCache vendor_catalogue;
  // An export writes a file of its own, not the local data: it reads it as a listing does.
  const bool reads_local_data = only_reads || line.mode == rackward::CommandLine::Mode::export_library;
  rackward::LocalDataStore local_data(
      data_folder, reads_local_data ? rackward::LocalDataAccess::read_only : rackward::LocalDataAccess::read_write);
  rackward::CommandContext context{*file_actions,
                                   vendor_catalogue,
                                   rackward::load_service_settings(),
                                   std::cout,
                                   *note_keys,
                                   local_data,
                                   data_folder.value_or(std::filesystem::path()),
                                   application_version};
  const rackward::TerminalOutput terminal{std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0};
  switch (line.mode) {
    case rackward::CommandLine::Mode::invoke:
      return run_invoke(context, line);
    case rackward::CommandLine::Mode::scan:
      return rackward::run_scan_command(context, line, terminal);
    case rackward::CommandLine::Mode::diff:
      return rackward::run_diff_command(context, line, terminal);
    case rackward::CommandLine::Mode::export_library:
      return rackward::run_export_command(context, line, terminal);
    case rackward::CommandLine::Mode::import_library:
      return rackward::run_import_command(context, line, terminal);
    default:
      return run_window(context, line);
  }
}
