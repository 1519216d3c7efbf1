// The normalisers and the records' JSON.
#include "library_model/library_records.hpp"

#include "common/unicode_text.hpp"
#include "library_model/model_values.hpp"

namespace rackward {

// A name that trims to empty or to exactly "This Mac" (case-sensitive, so " This Mac " matches but
// "this mac" stays as typed) becomes "This Computer".
std::string normalize_machine_name(std::string_view name) {
  const auto trimmed = trim_model_whitespace(name);
  if (trimmed.empty() || trimmed == "This Mac") return std::string(this_computer_name);
  return std::string(trimmed);
}

std::string normalize_platform(std::string_view platform) {
  const auto trimmed = trim_model_whitespace(platform);
  if (trimmed.empty()) return std::string(unknown_platform);
  // The lower-cased form is only compared, so "MacOS" and "WIN32" take their usual spellings while
  // an unrecognised platform keeps its own case, e.g. " FreeBSD " becomes "FreeBSD".
  const auto lower = to_unicode_lower(trimmed);
  if (lower == "macos" || lower == "mac os") return "macOS";
  if (lower == "windows" || lower == "win32") return "Windows";
  if (lower == "linux") return "Linux";
  return std::string(trimmed);
}

LibraryPlugin normalize_library_plugin(const nlohmann::json& value) {
  static const nlohmann::json nothing = nlohmann::json::object();
  // A value that is no object reads as an empty object, so it still gives a full record: name
  // "Unknown Plugin", vendor "Unknown vendor", empty texts and lists, confidence 0.
  const auto& source = value.is_object() ? value : nothing;
  LibraryPlugin plugin;
  plugin.name = first_text(source, {"name"});
  if (plugin.name.empty()) plugin.name = unknown_plugin_name;
  // first_text skips members that are missing, null, empty, 0 or false, so an empty manualVendor
  // falls through to vendor.
  plugin.vendor = first_text(source, {"manualVendor", "vendor"});
  if (plugin.vendor.empty()) plugin.vendor = unknown_vendor;
  plugin.manual_vendor = first_text(source, {"manualVendor", "manual_vendor"});
  // A record without either originalVendor spelling takes its vendor as the original.
  plugin.original_vendor = first_text(source, {"originalVendor", "original_vendor", "vendor"});
  plugin.vendor_domain = first_text(source, {"vendorDomain", "vendor_domain"});
  plugin.reinstall_url = first_text(source, {"reinstallUrl", "reinstall_url"});
  // number_of ignores is_present, so a vendorConfidence of 0 still wins over vendor_confidence; a
  // missing or non-numeric member falls through, e.g.
  // {"vendorConfidence":"0.8","vendor_confidence":0.5} gives 0.5.
  plugin.vendor_confidence = number_of(member_of(source, "vendorConfidence"))
                                 .value_or(number_of(member_of(source, "vendor_confidence")).value_or(0));
  // vendorSources is used only when it is an array; anything else falls to vendor_sources, and
  // text_list gives no texts for a non-array.
  const auto* sources = member_of(source, "vendorSources");
  plugin.vendor_sources =
      text_list(sources != nullptr && sources->is_array() ? sources : member_of(source, "vendor_sources"));
  plugin.raw_vendor = first_text(source, {"rawVendor", "raw_vendor"});
  plugin.machine_name = normalize_machine_name(first_text(source, {"machineName"}));
  plugin.platform = normalize_platform(first_text(source, {"platform"}));
  plugin.last_scanned_at = first_text(source, {"lastScannedAt"});
  plugin.versions = text_list(member_of(source, "versions"));
  plugin.formats = text_list(member_of(source, "formats"));
  plugin.paths = text_list(member_of(source, "paths"));
  // A packages array wins even when empty, and then a single package member is ignored.
  if (const auto* packages = member_of(source, "packages"); packages != nullptr && packages->is_array()) {
    plugin.packages = text_list(packages);
  } else if (auto single = text_of(member_of(source, "package")); !single.empty()) {
    plugin.packages.push_back(std::move(single));
  }
  return plugin;
}

ScanRecord normalize_scan(const nlohmann::json& value, const ScanDefaults& defaults) {
  static const nlohmann::json nothing = nlohmann::json::object();
  // Same fallback as for a plug-in: a non-object reads as an empty object, so defaults fill the
  // whole record.
  const auto& source = value.is_object() ? value : nothing;
  ScanRecord scan;
  scan.id = first_text(source, {"id"});
  if (scan.id.empty()) scan.id = defaults.new_id;
  scan.machine_name = normalize_machine_name(first_text(source, {"machineName"}));
  scan.platform = normalize_platform(first_text(source, {"platform"}));
  // Trimmed; a missing machineId stays empty, and scan_record_json then leaves it out.
  scan.machine_id = std::string(trim_model_whitespace(first_text(source, {"machineId"})));
  scan.scanned_at = first_text(source, {"scannedAt"});
  if (scan.scanned_at.empty()) scan.scanned_at = defaults.now;
  // Without updatedAt or updated_at, the record's own scannedAt is taken; only when that is
  // missing too does defaults.now apply.
  scan.updated_at = first_text(source, {"updatedAt", "updated_at", "scannedAt"});
  if (scan.updated_at.empty()) scan.updated_at = defaults.now;
  // A null or empty deletedAt leaves deleted_at unset, the same as a missing one.
  if (auto deleted = first_text(source, {"deletedAt", "deleted_at"}); !deleted.empty()) scan.deleted_at = deleted;
  if (const auto* plugins = member_of(source, "plugins"); plugins != nullptr && plugins->is_array()) {
    for (const auto& plugin : *plugins) {
      // Plug-ins keep their order in the list; non-object elements are skipped without a
      // placeholder.
      if (plugin.is_object()) scan.plugins.push_back(normalize_library_plugin(plugin));
    }
  }
  return scan;
}

nlohmann::ordered_json library_plugin_json(const LibraryPlugin& plugin) {
  // ordered_json keeps the members in this order; vendorConfidence goes through json_number so 1.0
  // is written as 1.
  return {{"name", plugin.name},
          {"vendor", plugin.vendor},
          {"manualVendor", plugin.manual_vendor},
          {"originalVendor", plugin.original_vendor},
          {"vendorDomain", plugin.vendor_domain},
          {"reinstallUrl", plugin.reinstall_url},
          {"vendorConfidence", json_number(plugin.vendor_confidence)},
          {"vendorSources", plugin.vendor_sources},
          {"rawVendor", plugin.raw_vendor},
          {"machineName", plugin.machine_name},
          {"platform", plugin.platform},
          {"lastScannedAt", plugin.last_scanned_at},
          {"versions", plugin.versions},
          {"formats", plugin.formats},
          {"paths", plugin.paths},
          {"packages", plugin.packages}};
}

nlohmann::ordered_json scan_record_json(const ScanRecord& scan) {
  nlohmann::ordered_json json = {{"id", scan.id}, {"machineName", scan.machine_name}, {"platform", scan.platform}};
  if (!scan.machine_id.empty()) json["machineId"] = scan.machine_id;
  json["scannedAt"] = scan.scanned_at;
  json["updatedAt"] = scan.updated_at;
  // deletedAt is always written, as null when the scan has none.
  json["deletedAt"] = scan.deleted_at ? nlohmann::ordered_json(*scan.deleted_at) : nlohmann::ordered_json(nullptr);
  auto plugins = nlohmann::ordered_json::array();
  for (const auto& plugin : scan.plugins) plugins.push_back(library_plugin_json(plugin));
  json["plugins"] = std::move(plugins);
  return json;
}

}  // namespace rackward
