// The terminal's library commands over the library's data and model.
#include "main/terminal_commands.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "actions/file_commands.hpp"
#include "actions/machine_id.hpp"
#include "common/terminal_text.hpp"
#include "library_data/library_csv_export.hpp"
#include "library_data/library_export.hpp"
#include "library_data/library_import.hpp"
#include "library_data/scan_comparison.hpp"
#include "library_data/stored_library.hpp"
#include "library_model/build_library.hpp"
#include "library_model/scan_diff.hpp"
#include "local_data/utc_time.hpp"
#include "main/passphrase_input.hpp"
#include "notes/wiped_text.hpp"
#include "packages/system_package_database.hpp"
#include "platform/plugin_folders.hpp"
#include "scanner/scan_plugins.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward {
namespace {

// Every name, path, folder and time printed by these commands passes through terminal_text first.
std::string shown(std::string_view text) {
  return terminal_text(text).text;
}

// For example, counted(1, "plugin", "plugins") gives "1 plugin", and counted(0, …) gives "0
// plugins".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string listed(const std::vector<std::string>& texts) {
  std::string joined;
  // Texts are joined with ", " after the first, so {"VST3", "AU"} gives "VST3, AU" and an empty
  // list gives "".
  for (const auto& text : texts) joined += (joined.empty() ? "" : ", ") + shown(text);
  return joined;
}

std::string now_text() {
  return utc_time_text(std::chrono::system_clock::now());
}

// This computer as the scans name it. A command that only reads makes no machine id.
ThisComputer this_computer(CommandContext& context, bool make_machine_id) {
  auto identity = context.file_actions.machine_identity();
  // Without a data folder the id is empty. read_or_create_machine_id may write a new id into the
  // data folder, while read_machine_id only reads; diff and export pass false, import passes true.
  const auto id = context.data_folder.empty() ? std::string()
                  : make_machine_id           ? read_or_create_machine_id(context.data_folder)
                                              : read_machine_id(context.data_folder);
  // The name and platform are normalized the same way run_scan_command stores them, so they match
  // stored scans.
  return {id, normalize_machine_name(identity.name), normalize_platform(identity.platform)};
}

// Writes the reason to standard error and answers exit status 1.
int failed(const TerminalOutput& output, const std::string& reason) {
  output.err << reason << std::endl;
  return 1;
}

// Rewrites one line of standard error while the scan runs, and clears it at the end.
class ScanProgressLine {
 public:
  explicit ScanProgressLine(std::ostream& err) : err_(err) {}
  void show(const ScanProgress& progress) {
    // An empty folder marks the end of the scan: the line is cleared and nothing more is shown.
    if (progress.folder.empty()) {
      err_ << "\r\x1b[K" << std::flush;
      return;
    }
    // The +1 counts from one. For example, folders_walked 2 and folders 10 print "Scanning folder
    // 3 of 10".
    err_ << "\r\x1b[K"
         << "Scanning folder " << progress.folders_walked + 1 << " of " << progress.folders << ", "
         << counted(progress.plugins_found, "plug-in", "plug-ins") << " found: " << shown(progress.folder)
         << std::flush;
  }

 private:
  // Holds a reference, so a ScanProgressLine must not outlive the stream it writes to.
  std::ostream& err_;
};

// Gives a line like "<scanned_at> (<machine name>, 3 plugins)".
std::string scan_line(const ScanRecord& scan) {
  return shown(scan.scanned_at) + " (" + shown(scan.machine_name) + ", " +
         counted(scan.plugins.size(), "plugin", "plugins") + ")";
}

// For example, entry_line('+', "Reverb", {"VST3", "AU"}) gives "  + Reverb (VST3, AU)". With no
// formats, the parentheses are left out.
std::string entry_line(char mark, const std::string& name, const std::vector<std::string>& formats) {
  std::string line = "  ";
  line += mark;
  line += " " + shown(name);
  if (!formats.empty()) line += " (" + listed(formats) + ")";
  return line;
}

std::string diff_text(const ScanRecord& older, const ScanRecord& newer, const ScanDiff& diff) {
  // A heading with both scans and the summary comes first. Then each vendor group lists added
  // entries with '+', removed with '-', and changed with '~' as "from -> to" versions.
  std::string text =
      "From " + scan_line(older) + "\n  to " + scan_line(newer) + ": " + scan_diff_summary(diff.counts) + ".\n";
  for (const auto& group : diff.vendors) {
    text += "\n" + shown(group.vendor) + "\n";
    // Versions are appended after a space only when there are any.
    for (const auto& entry : group.added) {
      text += entry_line('+', entry.name, entry.formats) +
              (entry.versions.empty() ? "" : " " + listed(entry.versions)) + "\n";
    }
    for (const auto& entry : group.removed) {
      text += entry_line('-', entry.name, entry.formats) +
              (entry.versions.empty() ? "" : " " + listed(entry.versions)) + "\n";
    }
    for (const auto& change : group.changed) {
      text += entry_line('~', change.name, change.formats) + ": " + listed(change.from_versions) + " -> " +
              listed(change.to_versions) + "\n";
    }
  }
  return text;
}

}  // namespace

int run_scan_command(CommandContext& context, const CommandLine& line, const TerminalOutput& output) {
  const auto identity = context.file_actions.machine_identity();
  // Unlike this_computer(context, false), the scan may create the machine id, since it writes a
  // new scan anyway.
  const auto machine_id = context.data_folder.empty() ? std::string() : read_or_create_machine_id(context.data_folder);
  ScanOptions options;
  options.include_paths = line.folders;
  ScanProgressLine progress_line(output.err);
  ScanProgressListener progress;
  // The listener is set only when standard error is a terminal; otherwise progress stays empty.
  if (output.err_is_terminal) progress = [&progress_line](const ScanProgress& step) { progress_line.show(step); };
  const auto packages = system_package_database();
  const auto found = scan_plugins(options, native_plugin_folders(), context.vendor_catalogue,
                                  context.services.search_url, *packages, default_plugin_readers(), progress);

  // One time text serves as the scan's id, scanned_at, updated_at and the building time, so all of
  // them agree.
  const auto now = now_text();
  const NameCollator collator;
  const LibraryBuilding building{{identity.name, identity.platform}, now, context.services.search_url, collator};
  ScanRecord scan;
  scan.id = now;
  scan.machine_name = normalize_machine_name(identity.name);
  scan.platform = normalize_platform(identity.platform);
  scan.machine_id = machine_id;
  scan.scanned_at = now;
  scan.updated_at = now;
  // The found plug-ins go through plugins_to_json_text and are parsed back, so build_library
  // receives them as JSON.
  scan.plugins = build_library(nlohmann::json::parse(plugins_to_json_text(found)), building);
  // A store failure ends with status 1 before the success line is printed.
  if (auto stored = store_new_scan(context.local_data, scan); !stored.ok()) return failed(output, stored.error());
  output.out << "Scan complete. " << scan.plugins.size() << " plugins found." << std::endl;
  return 0;
}

int run_diff_command(CommandContext& context, const CommandLine& line, const TerminalOutput& output) {
  const NameCollator collator;
  // false means diff reads the machine id but never makes one, which keeps local_data read-only as
  // the header requires.
  const auto comparison =
      compare_stored_scans(context.local_data, this_computer(context, false), line.scan_ids, collator);
  if (!comparison.ok()) return failed(output, comparison.error());
  const auto& compared = comparison.value();
  if (line.json) {
    // dump(-1, ' ', true, replace) writes one line escaped to ASCII, and replaces invalid UTF-8
    // instead of throwing.
    output.out << scan_comparison_json(compared).dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace)
               << std::endl;
  } else {
    output.out << diff_text(compared.older, compared.newer, compared.diff) << std::flush;
  }
  return 0;
}

int run_export_command(CommandContext& context, const CommandLine& line, const TerminalOutput& output) {
  const std::filesystem::path path(line.file);
  // CSV export asks for no passphrase and writes no notes.
  if (line.csv) {
    const auto rows = export_library_csv(context.local_data, this_computer(context, false), path);
    if (!rows.ok()) return failed(output, rows.error());
    output.out << "Exported " << counted(rows.value(), "plugin", "plugins") << " as CSV to " << shown(line.file) << "."
               << std::endl;
    return 0;
  }
  std::string passphrase;
  // wiped is tied to passphrase for every return below, after the typed text has been moved into
  // it.
  const WipedOnExit wiped(passphrase);
  if (!line.without_notes) {
    // The passphrase is asked twice and compared, because typed text cannot be seen.
    auto input = read_passphrase(line.passphrase_file, PassphraseTyping::twice,
                                 "give --passphrase-file F, or --without-notes, when standard input is no terminal");
    if (input.kind == PassphraseInput::Kind::usage_error) {
      output.err << "rackward: " << input.message << std::endl;
      // A usage error is printed with the "rackward: " prefix and answers exit status 2, as the
      // header's statuses say.
      return 2;
    }
    if (input.kind == PassphraseInput::Kind::failed) return failed(output, input.message);
    passphrase = std::move(input.passphrase);
  }
  LibraryExport request;
  request.path = path;
  // line.all picks the whole history; otherwise only the active scan is exported.
  request.contents = line.all ? LibraryContents::history : LibraryContents::active_scan;
  // With --without-notes, no passphrase pointer is passed.
  request.passphrase = line.without_notes ? nullptr : &passphrase;
  request.limits = moderate_derivation_limits();
  request.now = now_text();
  request.exported_by = "Rackward " + context.application_version;
  const auto report = export_library(context.local_data, context.note_keys, request);
  if (!report.ok()) return failed(output, report.error());
  const auto& done = report.value();
  output.out << "Exported " << counted(done.scans, "scan", "scans")
             << (done.notes_sealed ? " and " + counted(done.notes, "note", "notes") : std::string(" without notes"))
             << " to " << shown(line.file) << "." << std::endl;
  // Notes that this computer's keys do not open are named on standard error, but the export still
  // answers 0.
  if (!done.notes_left_out.empty()) {
    output.err << "Left out " << counted(done.notes_left_out.size(), "note", "notes")
               << " that this computer's keys do not open: " << listed(done.notes_left_out) << "." << std::endl;
  }
  return 0;
}

int run_import_command(CommandContext& context, const CommandLine& line, const TerminalOutput& output) {
  bool usage_error = false;
  LibraryImport request;
  request.path = line.file;
  request.computer = this_computer(context, true);
  // The passphrase is read inside this lambda rather than before the import, and import_library
  // takes the lambda as its source.
  request.passphrase = [&]() -> Outcome<std::string> {
    auto input = read_passphrase(line.passphrase_file, PassphraseTyping::once,
                                 "the library file holds sealed notes: give --passphrase-file F when standard "
                                 "input is no terminal");
    // Outcome carries only the message, so the flag records a usage error for the status chosen
    // after the import.
    if (input.kind == PassphraseInput::Kind::usage_error) usage_error = true;
    if (input.kind != PassphraseInput::Kind::given) return Outcome<std::string>::failure(input.message);
    return std::move(input.passphrase);
  };
  const auto report = import_library(context.local_data, context.note_keys, request);
  // The flag is set only if the lambda ran with no file named and no terminal; the status is then
  // 2 instead of 1.
  if (usage_error) {
    output.err << "rackward: " << report.error() << std::endl;
    return 2;
  }
  if (!report.ok()) return failed(output, report.error());
  const auto& done = report.value();
  output.out << "Imported " << shown(line.file) << ".\n"
             << "Scans: " << done.scans_added << " added, " << done.scans_updated << " updated, " << done.scans_skipped
             << " already here";
  // Scans left out are mentioned only when there are some.
  if (done.scans_left_out > 0) {
    output.out << ", " << done.scans_left_out << " left out (an import fills the history to 50 scans at most)";
  }
  output.out << ".\n";
  // Note counts are printed only when the file held notes.
  if (done.notes_in_file) {
    output.out << "Notes: " << done.notes_added << " added, " << done.notes_updated << " updated, "
               << done.notes_deleted << " deleted, " << done.notes_kept << " kept (changed later here)." << std::endl;
  } else {
    output.out << "The file holds no notes." << std::endl;
  }
  return 0;
}

}  // namespace rackward
