// Generating, reading and uncaching the benchmark's tree with plain system calls.
#include "scanner/scan_bench_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/plugin_folders.hpp"

namespace rackward::bench {
namespace {

namespace fs = std::filesystem;

struct BenchFormat {
  std::string_view folder;
  std::string_view extension;
};

constexpr std::array<BenchFormat, 5> formats{
    {{"vst3", ".vst3"}, {"vst", ".vst"}, {"components", ".component"}, {"clap", ".clap"}, {"aax", ".aaxplugin"}}};

// A mix of makers the catalogue knows, under the names their bundles use, and makers it does not.
constexpr std::array<std::string_view, 20> vendors{
    "FabFilter",    "Native Instruments", "Soundtoys",       "Valhalla DSP", "iZotope",       "Arturia",  "u-he",
    "Eventide",     "Kilohearts",         "Plugin Alliance", "Waves",        "Slate Digital", "Spitfire", "Tokyo Dawn",
    "Little Maker", "Nowhere Lab",        "Quiet Corner",    "Side Street",  "Odd Bit",       "Home Brew"};

// Does not create folders; every caller creates the parent first.
void write_file(const fs::path& file, std::string_view bytes) {
  std::ofstream stream(file, std::ios::binary);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!stream) throw std::runtime_error("cannot write " + file.string());
}

// Parses the XML into a libplist tree, throws if nothing was parsed, then serializes it to binary.
// The tree and the binary buffer are freed after the bytes are copied into the returned string.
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

// The identifier is "com." plus the vendor's letters and digits in lower case, then "." and the
// index. For example, "Odd Bit" with index 7 gives "com.oddbit.7", with short version "1.7.0" and
// bundle version "7".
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
  // Only Audio Unit bundles carry an AudioComponents entry naming the vendor as manufacturer.
  if (audio_unit) {
    body += "<key>AudioComponents</key><array><dict><key>name</key><string>" + std::string(vendor) + ": " + name +
            "</string><key>manufacturer</key><string>" + std::string(vendor) +
            "</string><key>type</key><string>aufx</string></dict></array>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>" + body + "</dict>\n</plist>\n";
}

// Its subject matches the one in lv2_description for the same index, and rdfs:seeAlso points at
// that file.
std::string lv2_manifest(int index) {
  return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
         "<urn:bench:plugin" +
         std::to_string(index) + "> a lv2:Plugin ;\n  lv2:binary <plugin.so> ;\n  rdfs:seeAlso <plugin.ttl> .\n";
}

// Builds eight control ports, joined by " , " into a single lv2:port list.
std::string lv2_description(std::string_view vendor, const std::string& name, int index) {
  std::string ports;
  for (int port = 0; port < 8; ++port) {
    ports += std::string(port == 0 ? "" : " , ") + "[ a lv2:InputPort , lv2:ControlPort ; lv2:index " +
             std::to_string(port) + " ; lv2:symbol \"p" + std::to_string(port) + "\" ; lv2:name \"Parameter " +
             std::to_string(port) + "\" ; lv2:default 0.5 ; lv2:minimum 0.0 ; lv2:maximum 1.0 ]";
  }
  return "@prefix doap: <http://usefulinc.com/ns/doap#> .\n@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
         "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n<urn:bench:plugin" +
         std::to_string(index) + "> a lv2:Plugin , doap:Project ;\n  doap:name \"" + name +
         "\" ;\n  doap:maintainer [ foaf:name \"" + std::string(vendor) +
         "\" ] ;\n  lv2:minorVersion 1 ; lv2:microVersion " + std::to_string(index % 10) + " ;\n  lv2:port " + ports +
         " .\n";
}

// The four file names that read_folder_raw reads in full; every other regular file is only
// counted.
bool is_metadata_file(const char* name) {
  return std::strcmp(name, "Info.plist") == 0 || std::strcmp(name, "moduleinfo.json") == 0 ||
         std::strcmp(name, "manifest.ttl") == 0 || std::strcmp(name, "plugin.ttl") == 0;
}

// Walks the tree depth first and counts a folder only once it opens. Entries that are neither
// folders nor regular files, such as symbolic links found by lstat, are skipped, and so is any
// entry whose type cannot be found.
void read_folder_raw(const std::string& folder, TreeSize& size) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  ++size.folders;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const auto path = folder + "/" + entry->d_name;
    auto type = entry->d_type;
    // Some file systems leave d_type unset, so lstat supplies the type there.
    if (type == DT_UNKNOWN) {
      struct stat status {};
      if (::lstat(path.c_str(), &status) != 0) continue;
      type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      read_folder_raw(path, size);
    } else if (type == DT_REG) {
      ++size.files;
      if (!is_metadata_file(entry->d_name)) continue;
      const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (file < 0) continue;
      // Reads each metadata file to its end in 16 KiB chunks, adding up the bytes and discarding
      // the contents.
      char buffer[16384];
      ssize_t count = 0;
      while ((count = ::read(file, buffer, sizeof buffer)) > 0) size.metadata_bytes += static_cast<std::size_t>(count);
      ::close(file);
    }
  }
  ::closedir(listing);
}

// Lower-cases a byte at a time; it serves the format folder names.
std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (auto& character : lower) character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
  return lower;
}

}  // namespace

// Cycles through this platform's native formats by index, and the vendor changes every five
// plug-ins. For example, index 12 takes vendor index 12 / 5 % 20 = 2 and format 12 %
// formats.size(), at root/<format name in lower case>/<vendor>/Plugin 12<extension>.
void generate_plugin_tree(const fs::path& root) {
  const auto formats = native_plugin_folders().formats;
  for (int index = 0; index < bench_plugin_count; ++index) {
    const auto& format = formats[static_cast<std::size_t>(index) % formats.size()];
    const auto vendor = vendors[static_cast<std::size_t>(index / 5) % vendors.size()];
    const auto name = "Plugin " + std::to_string(index);
    const auto plugin = root / lower_case(format.name) / vendor / (name + std::string(format.extension));
    // A bare shared object (a VST plug-in on Linux) is one file; everything else is a bundle.
    if (format.extension == ".so") {
      fs::create_directories(plugin.parent_path());
      write_file(plugin, std::string(4096, '\x7f'));
      continue;
    }
    // An LV2 bundle: its manifest, the plug-in's data file it points to, and the binary.
    if (format.extension == ".lv2") {
      fs::create_directories(plugin);
      write_file(plugin / "manifest.ttl", lv2_manifest(index));
      write_file(plugin / "plugin.ttl", lv2_description(vendor, name, index));
      write_file(plugin / "plugin.so", std::string(4096, '\x7f'));
      continue;
    }
    // Every other format gets a bundle with an Info.plist, a PkgInfo, a binary under MacOS and
    // resources.
    const auto contents = plugin / "Contents";
    fs::create_directories(contents / "MacOS");
    fs::create_directories(contents / "Resources");
    const auto xml = info_plist(vendor, name, format.name == "AU", index);
    // Even indices keep the XML plist and odd ones get the binary form, so both kinds are read.
    write_file(contents / "Info.plist", index % 2 == 0 ? xml : to_binary_plist(xml));
    write_file(contents / "PkgInfo", "BNDL????");
    write_file(contents / "MacOS" / name, std::string(4096, '\x7f'));
    const auto module_information = R"({"Name": ")" + name + R"(", "Version": "1.0", "Factory Info": {"Vendor": ")" +
                                    std::string(vendor) + R"("}})";
    // Every third index puts moduleinfo.json under Resources and the others put it directly under
    // Contents.
    write_file(index % 3 == 0 ? contents / "Resources" / "moduleinfo.json" : contents / "moduleinfo.json",
               module_information);
    // Seven 1 KiB resource files per bundle add files to list that no reader opens.
    for (const auto* resource :
         {"icon.icns", "background.png", "knob.png", "Default.preset", "Bright.preset", "Dark.preset", "Wide.preset"}) {
      write_file(contents / "Resources" / resource, std::string(1024, 'r'));
    }
  }
}

// Counts start at zero. If the root cannot be opened, the result stays all zero.
TreeSize read_tree_raw(const fs::path& root) {
  TreeSize size;
  read_folder_raw(root.string(), size);
  return size;
}

// POSIX_FADV_DONTNEED with offset and length zero covers each whole regular file, and files that
// fail to open are skipped. Callers sync first so the pages are clean and can be dropped.
void drop_tree_from_page_cache(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const int file = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) continue;
    ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
    ::close(file);
  }
}

}  // namespace rackward::bench
