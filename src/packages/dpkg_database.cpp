// dpkg's database. The file lists hold every path of every package, hundreds of thousands in all;
// only the paths that end as a plug-in can are kept, so that the owners of a scan's plug-ins are
// found without a map of the whole system.
#include "packages/dpkg_database.hpp"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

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

struct KnownPackage {
  std::string name;
  DpkgPackage package;
};

class DpkgOwners final : public PackageOwners {
 public:
  DpkgOwners(std::vector<KnownPackage> packages, OwnedPaths paths, std::filesystem::path documentation_folder)
      : packages_(std::move(packages)),
        paths_(std::move(paths)),
        documentation_folder_(std::move(documentation_folder)),
        makers_(packages_.size()) {}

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
    auto& maker = makers_[id];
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

  std::vector<KnownPackage> packages_;
  OwnedPaths paths_;
  std::filesystem::path documentation_folder_;
  mutable std::vector<Maker> makers_;
};

bool ends_with_one_of(std::string_view line, const std::vector<std::string>& endings) {
  return std::any_of(endings.begin(), endings.end(), [line](const std::string& ending) {
    if (line.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), line.end() - static_cast<long>(ending.size()),
                      [](char want, char got) {
                        const char lower = got >= 'A' && got <= 'Z' ? static_cast<char>(got - 'A' + 'a') : got;
                        return want == lower;
                      });
  });
}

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

}  // namespace

std::shared_ptr<const PackageOwners> DpkgDatabase::read_owners(const std::vector<std::string>& endings) {
  std::vector<std::string> lower_endings;
  lower_endings.reserve(endings.size());
  for (const auto& ending : endings) {
    std::string lower = ending;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char character) {
      return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
    });
    lower_endings.push_back(std::move(lower));
  }

  std::vector<KnownPackage> packages;
  OwnedPaths paths;
  const auto status = read_whole_file(locations_.administration_folder / "status", status_size_limit);
  if (!status)
    return std::make_shared<DpkgOwners>(std::move(packages), std::move(paths), locations_.documentation_folder);
  auto installed = installed_dpkg_packages(*status);

  std::unordered_map<std::string, OwnedPaths::PackageId> ids;
  const auto info = locations_.administration_folder / "info";
  for (const auto& file_name : list_file_names(info)) {
    const auto name = package_of_list(file_name);
    if (!name) continue;
    const auto found = installed.find(*name);
    if (found == installed.end()) continue;
    const auto list = read_whole_file(info / file_name, list_size_limit);
    if (!list) continue;
    std::optional<OwnedPaths::PackageId> id;
    std::string_view lines(*list);
    while (!lines.empty()) {
      const auto end = lines.find('\n');
      const auto line = lines.substr(0, end);
      lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
      if (!ends_with_one_of(line, lower_endings)) continue;
      if (!id) {
        const auto [entry, added] = ids.emplace(*name, static_cast<OwnedPaths::PackageId>(packages.size()));
        if (added) packages.push_back({*name, found->second});
        id = entry->second;
      }
      paths.add(line, *id);
    }
  }
  return std::make_shared<DpkgOwners>(std::move(packages), std::move(paths), locations_.documentation_folder);
}

}  // namespace rackward
