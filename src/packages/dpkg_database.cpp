// dpkg's database. The file lists hold every path of every package, hundreds of thousands in all;
// only the paths that end as a plug-in can are kept, so that the owners of a scan's plug-ins are
// found without a map of the whole system.
#include "packages/dpkg_database.hpp"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "common/file_descriptor.hpp"
#include "common/file_reading.hpp"
#include "packages/debian_copyright.hpp"
#include "packages/debian_version.hpp"
#include "packages/dpkg_status.hpp"
#include "packages/owned_paths.hpp"

namespace rackward {
namespace {

// The status file of a machine with thousands of packages is a few megabytes; a file list of the
// largest packages some ten.
constexpr std::size_t status_size_limit = 64U << 20U;
constexpr std::size_t list_size_limit = 64U << 20U;
// Lists are read on up to this many threads, one for each this many lists.
constexpr std::size_t most_list_readers = 8;
constexpr std::size_t lists_per_reader = 64;

struct KnownPackage {
  std::string name;
  DpkgPackage package;
};

class DpkgOwners final : public PackageOwners {
 public:
  explicit DpkgOwners(std::filesystem::path documentation_folder)
      : documentation_folder_(std::move(documentation_folder)) {}

  // While the database is read, before any owner is asked for.
  OwnedPaths::PackageId add_package(std::string name, DpkgPackage package) {
    packages_.push_back({std::move(name), std::move(package)});
    makers_.push_back(std::make_unique<Maker>());
    return static_cast<OwnedPaths::PackageId>(packages_.size() - 1);
  }
  void add_path(std::string_view path, OwnedPaths::PackageId package) { paths_.add(path, package); }

  [[nodiscard]] std::optional<InstalledPackage> owner_of(const std::string& path) const override {
    const auto owners = paths_.owners_of(path);
    if (owners.empty()) return std::nullopt;
    // A folder that several packages list (a bundle that one package fills and another adds
    // presets to) goes to the package whose name sorts first, whatever order dpkg lists them in.
    const auto id = *std::min_element(owners.begin(), owners.end(), [this](auto left, auto right) {
      return packages_[left].name < packages_[right].name;
    });
    const auto& known = packages_[id];
    return InstalledPackage{known.name, upstream_version(known.package.version), upstream_maker(id),
                            known.package.homepage};
  }

 private:
  // Read at the first plug-in of the package, then kept for the rest of the scan.
  std::string upstream_maker(OwnedPaths::PackageId id) const {
    auto& maker = *makers_[id];
    std::call_once(maker.read, [&] {
      const auto copyright = read_whole_file(documentation_folder_ / packages_[id].name / "copyright");
      if (copyright) maker.name = upstream_maker_from_copyright(*copyright).value_or("");
    });
    return maker.name;
  }

  struct Maker {
    std::once_flag read;
    std::string name;
  };

  std::filesystem::path documentation_folder_;
  std::vector<KnownPackage> packages_;
  OwnedPaths paths_;
  std::vector<std::unique_ptr<Maker>> makers_;
};

char ascii_lower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

// The endings of the paths kept, compared without regard to ASCII case. Most listed paths end in a
// character that no ending ends in, and are passed over after one look at it.
class PathEndings {
 public:
  explicit PathEndings(const std::vector<std::string>& endings) {
    for (const auto& ending : endings) {
      if (ending.empty()) continue;
      std::string lower;
      for (const char character : ending) lower += ascii_lower(character);
      last_characters_[static_cast<unsigned char>(lower.back())] = true;
      last_characters_[static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(lower.back())))] = true;
      endings_.push_back(std::move(lower));
    }
  }

  [[nodiscard]] bool end(std::string_view path) const {
    if (path.empty() || !last_characters_[static_cast<unsigned char>(path.back())]) return false;
    return std::any_of(endings_.begin(), endings_.end(), [path](const std::string& ending) {
      return path.size() >= ending.size() &&
             std::equal(ending.begin(), ending.end(), path.end() - static_cast<long>(ending.size()),
                        [](char want, char got) { return want == ascii_lower(got); });
    });
  }

 private:
  std::vector<std::string> endings_;
  std::array<bool, 256> last_characters_{};
};

// The package a file list belongs to: its name without ".list" and without ":ARCH".
std::optional<std::string> package_of_list(std::string_view file_name) {
  constexpr std::string_view list = ".list";
  if (!file_name.ends_with(list)) return std::nullopt;
  auto name = file_name.substr(0, file_name.size() - list.size());
  name = name.substr(0, name.find(':'));
  if (!is_debian_package_name(name)) return std::nullopt;
  return std::string(name);
}

std::vector<std::string> list_file_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return names;
  while (const auto* entry = ::readdir(directory)) {
    const std::string_view name(entry->d_name);
    if (name.ends_with(".list")) names.emplace_back(name);
  }
  ::closedir(directory);
  // The listing's order is the file system's; sorted, the owners come in the same order everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

// One file list to read, and the paths kept from it.
struct ListFile {
  std::string file_name;
  std::string package;
  const DpkgPackage* details = nullptr;
  std::vector<std::string> kept;
};

void keep_paths(std::string_view lines, const PathEndings& endings, std::vector<std::string>& kept) {
  while (!lines.empty()) {
    const auto end = lines.find('\n');
    const auto line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (endings.end(line)) kept.emplace_back(line);
  }
}

// Reads every list, on a few threads: when the lists are not in the page cache, each read waits
// for the disk, and several reads at once wait far less in all; when they are, the work is shared
// among the cores. Each thread reads every n-th list into a buffer of its own.
void read_lists(int folder, std::vector<ListFile>& lists, const PathEndings& endings) {
  const auto read_share = [&](std::size_t first, std::size_t step) {
    std::string buffer;
    for (auto index = first; index < lists.size(); index += step) {
      auto& list = lists[index];
      if (const auto text = read_whole_file_into(folder, list.file_name.c_str(), buffer, list_size_limit)) {
        keep_paths(*text, endings, list.kept);
      }
    }
  };
  const auto wanted = std::min(most_list_readers, std::max<std::size_t>(1, lists.size() / lists_per_reader));
  // What a thread throws (memory exhausted) is thrown again here once every thread has ended.
  std::vector<std::exception_ptr> errors(wanted);
  const auto guarded_share = [&](std::size_t share) {
    try {
      read_share(share, wanted);
    } catch (...) {
      errors[share] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t share = 1; share < wanted; ++share) {
    try {
      threads.emplace_back(guarded_share, share);
    } catch (const std::system_error&) {
      break;
    }
  }
  // The shares of threads that could not start are read here, with this thread's own.
  for (auto share = threads.size() + 1; share < wanted; ++share) guarded_share(share);
  guarded_share(0);
  for (auto& thread : threads) thread.join();
  for (const auto& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace

std::shared_ptr<const PackageOwners> DpkgDatabase::read_owners(const std::vector<std::string>& endings) {
  const PathEndings kept_endings(endings);

  auto owners = std::make_shared<DpkgOwners>(locations_.documentation_folder);
  const auto status = read_whole_file(locations_.administration_folder / "status", status_size_limit);
  if (!status) return owners;
  const auto installed = installed_dpkg_packages(*status);

  const auto info = locations_.administration_folder / "info";
  const FileDescriptor info_folder(::open(info.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!info_folder.is_open()) return owners;
  std::vector<ListFile> lists;
  for (auto& file_name : list_file_names(info)) {
    auto name = package_of_list(file_name);
    if (!name) continue;
    const auto found = installed.find(*name);
    if (found != installed.end()) lists.push_back({std::move(file_name), std::move(*name), &found->second, {}});
  }
  read_lists(info_folder.get(), lists, kept_endings);

  // Added in the lists' order, whichever thread read them, so that every scan sees the same.
  std::unordered_map<std::string, OwnedPaths::PackageId> ids;
  for (const auto& list : lists) {
    if (list.kept.empty()) continue;
    const auto [entry, added] = ids.try_emplace(list.package, 0);
    if (added) entry->second = owners->add_package(list.package, *list.details);
    for (const auto& path : list.kept) owners->add_path(path, entry->second);
  }
  return owners;
}

}  // namespace rackward
