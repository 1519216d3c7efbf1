// Writing the CSV.
#include "library_model/library_csv.hpp"

#include "library_model/library_vendors.hpp"
#include "library_model/model_values.hpp"

namespace rackward {
namespace {

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string text;
  for (const auto& piece : texts) {
    // A separator goes before a piece only once the text is not empty, so an empty first piece
    // adds no separator: an empty piece then a gives just a.
    if (!text.empty()) text += separator;
    text += piece;
  }
  return text;
}

}  // namespace

std::string csv_field(std::string_view text) {
  std::string value;
  // The apostrophe is added before the quoting test, so -x, y is written as '-x, y inside quotes.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) value = "'";
  value += text;
  const bool quoted = value.find_first_of(",\"\r\n") != std::string::npos ||
                      (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (!quoted) return value;
  std::string field = "\"";
  for (const char character : value) {
    // Each quote is doubled inside the surrounding quotes: a"b becomes "a""b".
    if (character == '"') field += '"';
    field += character;
  }
  return field + "\"";
}

std::string library_csv_text(const nlohmann::json& scan, const InstalledTest& installed) {
  // The header row is always written, so a scan without a plug-in list gives the header alone.
  std::string csv(library_csv_header);
  csv += "\r\n";
  const auto* plugins = member_of(scan, "plugins");
  if (plugins == nullptr || !plugins->is_array()) return csv;
  for (const auto& record : *plugins) {
    if (!record.is_object()) continue;
    // Elements that are not objects are skipped, and the rest are normalised before their fields
    // are written.
    const auto plugin = normalize_library_plugin(record);
    // Paths are joined by line feeds, so a plug-in with two or more paths always has that field
    // quoted.
    csv += csv_field(plugin.name) + "," + csv_field(display_vendor(plugin)) + "," +
           csv_field(joined(plugin.formats, "; ")) + "," + csv_field(joined(plugin.versions, "; ")) + "," +
           csv_field(joined(plugin.paths, "\n")) + "," + (installed.installed(plugin) ? "yes" : "no") + "," +
           csv_field(joined(plugin.packages, "; ")) + "\r\n";
  }
  return csv;
}

}  // namespace rackward
