// Times a scan of a generated tree of 3,000 plug-in bundles (five formats in vendor sub-folders,
// Info.plist files half XML and half binary, module-information files) against a plain baseline
// over the same tree: `find` listing every folder, piped to `cat` reading every metadata file.
#include <plist/plist.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/macos/macos_folders.hpp"
#include "scanner/folder_walk.hpp"
#include "scanner/scan_roots.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int bundle_count = 3000;
constexpr int timed_runs = 5;

// The folder of each format below the generated root, in the scanner's format order.
std::string format_folder(const rackward::PluginFormat& format) {
  std::string folder(format.name);
  std::transform(folder.begin(), folder.end(), folder.begin(),
                 [](char character) { return static_cast<char>(std::tolower(static_cast<unsigned char>(character))); });
  return folder;
}

// A mix of makers the catalogue knows, under the names their bundles use, and makers it does not.
constexpr std::array<std::string_view, 20> vendors{
    "FabFilter",    "Native Instruments", "Soundtoys",       "Valhalla DSP", "iZotope",       "Arturia",  "u-he",
    "Eventide",     "Kilohearts",         "Plugin Alliance", "Waves",        "Slate Digital", "Spitfire", "Tokyo Dawn",
    "Little Maker", "Nowhere Lab",        "Quiet Corner",    "Side Street",  "Odd Bit",       "Home Brew"};

void write_file(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!stream) throw std::runtime_error("cannot write " + file.string());
}

std::string to_binary_plist(const std::string& xml) {
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
  if (root == nullptr) throw std::runtime_error("generated plist is not valid");
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  plist_free(root);
  std::string binary(bytes, length);
  plist_to_bin_free(bytes);
  return binary;
}

std::string info_plist(std::string_view vendor, const std::string& name, bool audio_unit, int index) {
  std::string identifier = "com.";
  for (const char character : vendor) {
    if (std::isalnum(static_cast<unsigned char>(character)) != 0) {
      identifier += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
  }
  identifier += "." + std::to_string(index);
  std::string body = "<key>CFBundleName</key><string>" + name + "</string>" + "<key>CFBundleIdentifier</key><string>" +
                     identifier + "</string>" + "<key>CFBundleShortVersionString</key><string>1." +
                     std::to_string(index % 10) + ".0</string>" + "<key>CFBundleVersion</key><string>" +
                     std::to_string(index) + "</string>" + "<key>CFBundleExecutable</key><string>" + name + "</string>";
  if (audio_unit) {
    body += "<key>AudioComponents</key><array><dict><key>name</key><string>" + std::string(vendor) + ": " + name +
            "</string><key>manufacturer</key><string>" + std::string(vendor) +
            "</string><key>type</key><string>aufx</string></dict></array>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>" + body + "</dict>\n</plist>\n";
}

// The generated tree holds macOS bundles, the richest form of every format.
const std::vector<rackward::PluginFormat> formats = rackward::macos_plugin_folders().formats;

void generate_tree(const fs::path& root) {
  for (int index = 0; index < bundle_count; ++index) {
    const auto& format = formats[static_cast<std::size_t>(index) % formats.size()];
    const auto vendor = vendors[static_cast<std::size_t>(index / 5) % vendors.size()];
    const auto name = "Plugin " + std::to_string(index);
    const auto bundle = root / format_folder(format) / vendor / (name + std::string(format.extension));
    const auto xml = info_plist(vendor, name, format.extension == ".component", index);
    write_file(bundle / "Contents" / "Info.plist", index % 2 == 0 ? xml : to_binary_plist(xml));
    write_file(bundle / "Contents" / "MacOS" / name, "binary");
    const auto module_information = R"({"Name": ")" + name + R"(", "Version": "1.0", "Factory Info": {"Vendor": ")" +
                                    std::string(vendor) + R"("}})";
    write_file(bundle / "Contents" / (index % 3 == 0 ? "Resources/moduleinfo.json" : "moduleinfo.json"),
               module_information);
  }
}

double seconds_of_best_run(const std::function<void()>& run) {
  run();  // warms the file system cache
  double best = 1e9;
  for (int attempt = 0; attempt < timed_runs; ++attempt) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  const auto root = fs::path("/tmp") / ("rackward-bench-scan-" + std::to_string(::getpid()));
  fs::remove_all(root);
  generate_tree(root);

  // The default catalogue search: the compiled-in catalogue unless a cached or local one exists.
  rackward::VendorCatalogueCache catalogue;
  std::vector<rackward::Plugin> plugins;
  const std::vector<std::string> no_excludes;
  // One root per format folder, as the scan walks the system's plug-in folders.
  const auto scan_seconds = seconds_of_best_run([&] {
    plugins.clear();
    rackward::PluginReading reading{catalogue, "https://www.google.com/search", plugins};
    for (const auto& format : formats) {
      rackward::FolderWalk walk{format, no_excludes, reading};
      rackward::scan_plugin_directory(root / format_folder(format), walk);
    }
  });
  const auto found = plugins.size();

  const auto baseline_command = "find '" + root.string() +
                                "' \\( -name Info.plist -o -name moduleinfo.json \\) -print0 | xargs -0 cat >/dev/null";
  int baseline_status = 0;
  const auto baseline_seconds = seconds_of_best_run([&] { baseline_status = std::system(baseline_command.c_str()); });
  // The same work done in this process without a child process: list every folder, read every
  // metadata file once.
  std::size_t bytes_read = 0;
  const auto listing_seconds = seconds_of_best_run([&] {
    bytes_read = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const auto name = entry.path().filename();
      if (name == "Info.plist" || name == "moduleinfo.json") {
        std::ifstream stream(entry.path(), std::ios::binary);
        bytes_read += static_cast<std::size_t>(std::distance(std::istreambuf_iterator<char>(stream), {}));
      }
    }
  });
  fs::remove_all(root);

  std::cout << "plug-ins found:    " << found << " (expected " << bundle_count << ")\n";
  std::cout << "scan:              " << scan_seconds * 1000.0 << " ms (best of " << timed_runs << ")\n";
  std::cout << "find | cat:        " << baseline_seconds * 1000.0 << " ms (best of " << timed_runs << ")\n";
  std::cout << "ratio:             " << scan_seconds / baseline_seconds << " (target at most 2)\n";
  std::cout << "in-process walk:   " << listing_seconds * 1000.0 << " ms, reading " << bytes_read << " bytes (ratio "
            << scan_seconds / listing_seconds << ")\n";
  return found == bundle_count && baseline_status == 0 ? 0 : 1;
}
