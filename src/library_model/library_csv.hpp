// A scan's library as CSV for spreadsheets (RFC 4180, UTF-8, a header row): one row per plug-in
// with its name, vendor, formats, versions, paths, whether it is installed here, and its package
// where the record names one.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "library_model/this_computer.hpp"

namespace rackward {

// The header row's titles, in column order.
inline constexpr std::string_view library_csv_header = "Name,Vendor,Formats,Versions,Paths,Installed here,Package";

// One field: quoted when it holds a comma, a quote, a line break or surrounding blanks, quotes
// doubled. A text that a spreadsheet would run as a formula (it starts with =, +, -, @, a tab or a
// carriage return) is given a leading apostrophe, since plug-in names come from the bundles.
std::string csv_field(std::string_view text);

// scan: a stored scan record (the window's JSON). Formats and versions are joined by "; ", paths
// by line feeds; "Installed here" is "yes" or "no". Rows end in CR LF.
std::string library_csv_text(const nlohmann::json& scan, const InstalledTest& installed);

}  // namespace rackward
