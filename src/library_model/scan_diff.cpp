// The comparison, over the index of same plug-ins.
#include "library_model/scan_diff.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "common/unicode_text.hpp"
#include "library_model/library_names.hpp"
#include "library_model/library_vendors.hpp"

namespace rackward {
namespace {

// Keeps the first-seen order of list and values; values already in list are skipped.
void add_once(std::vector<std::string>& list, const std::vector<std::string>& values) {
  for (const auto& value : values) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
  }
}

// Compared as sets, so order and repeats do not count: {"1.0","1.0","2.0"} equals {"2.0","1.0"}.
bool same_versions(const std::vector<std::string>& left, const std::vector<std::string>& right) {
  return std::set<std::string>(left.begin(), left.end()) == std::set<std::string>(right.begin(), right.end());
}

// The plug-ins of the newer scan that share one counterpart in the older scan.
struct Counterpart {
  // Index into the older list.
  std::size_t older = 0;
  std::vector<std::string> formats;
  std::vector<std::string> versions;
};

class VendorGroups {
 public:
  // Groups by the display vendor lower-cased, so "Acme" and "ACME" share a group, named by the
  // spelling seen first; new groups are appended in first-use order.
  VendorChanges& of(const LibraryPlugin& plugin) {
    auto vendor = display_vendor(plugin);
    auto key = to_unicode_lower(vendor);
    const auto found = index_.find(key);
    if (found != index_.end()) return groups_[found->second];
    index_.emplace(std::move(key), groups_.size());
    return groups_.emplace_back(VendorChanges{std::move(vendor), {}, {}, {}});
  }

  // Callable only on an rvalue, as it hands over the groups; stable_sort leaves groups the
  // collator finds equal in first-use order.
  std::vector<VendorChanges> sorted(const NameCollator& collator) && {
    std::stable_sort(groups_.begin(), groups_.end(),
                     [&collator](const VendorChanges& left, const VendorChanges& right) {
                       const bool left_unknown = left.vendor == unknown_vendor;
                       const bool right_unknown = right.vendor == unknown_vendor;
                       // When exactly one side is "Unknown vendor", the other comes first, so the
                       // unknown group always sorts last.
                       if (left_unknown != right_unknown) return right_unknown;
                       return collator.compare(left.vendor, right.vendor) < 0;
                     });
    return std::move(groups_);
  }

 private:
  std::map<std::string, std::size_t, std::less<>> index_;
  std::vector<VendorChanges> groups_;
};

ScanDiffEntry entry_of(const LibraryPlugin& plugin) {
  return {plugin.name, plugin.formats, plugin.versions};
}

}  // namespace

ScanDiff diff_scans(const std::vector<LibraryPlugin>& older, const std::vector<LibraryPlugin>& newer,
                    const NameCollator& collator) {
  const SamePluginIndex in_older(older);
  const SamePluginIndex in_newer(newer);

  // Each newer plug-in's matches are found once, as both passes below use them.
  std::vector<std::vector<std::size_t>> matches_in_older;
  matches_in_older.reserve(newer.size());
  for (const auto& plugin : newer) matches_in_older.push_back(in_older.matches(plugin));

  // first_of_counterpart[i]: the counterpart whose first plug-in of the newer scan is newer[i].
  std::vector<Counterpart> counterparts;
  std::map<std::size_t, std::size_t> counterpart_of_older;
  std::vector<std::optional<std::size_t>> first_of_counterpart(newer.size());
  // Several newer plug-ins can match the same older one; they share one counterpart, whose formats
  // and versions are their union in list order.
  for (std::size_t position = 0; position < newer.size(); ++position) {
    const auto& matches = matches_in_older[position];
    if (matches.empty()) continue;
    const auto& plugin = newer[position];
    const auto key = name_key(plugin.name);
    const auto same_key = std::find_if(matches.begin(), matches.end(),
                                       [&](std::size_t match) { return name_key(older[match].name) == key; });
    // Matches are ascending, so the older plug-in with the same name key comes first, else the
    // lowest index: newer "Ozone 12" matching older 3 "Ozone 12 Elements" and 5 "Ozone 12" takes
    // 5.
    const auto index = same_key != matches.end() ? *same_key : matches.front();
    if (const auto existing = counterpart_of_older.find(index); existing != counterpart_of_older.end()) {
      auto& counterpart = counterparts[existing->second];
      add_once(counterpart.formats, plugin.formats);
      add_once(counterpart.versions, plugin.versions);
      continue;
    }
    counterpart_of_older.emplace(index, counterparts.size());
    first_of_counterpart[position] = counterparts.size();
    counterparts.push_back({index, plugin.formats, plugin.versions});
  }

  ScanDiff diff;
  VendorGroups groups;
  for (std::size_t position = 0; position < newer.size(); ++position) {
    const auto& plugin = newer[position];
    // Added only when no older plug-in matches at all.
    if (matches_in_older[position].empty()) {
      groups.of(plugin).added.push_back(entry_of(plugin));
      ++diff.counts.added;
      continue;
    }
    // Only the first newer plug-in of a counterpart reports; later ones merged into it are neither
    // added nor changed.
    if (!first_of_counterpart[position]) continue;
    const auto& counterpart = counterparts[*first_of_counterpart[position]];
    const auto& from = older[counterpart.older].versions;
    // A change needs versions on both sides and different version sets: {"1.0"} to {"1.0","1.1"}
    // is a change; an empty side is not.
    if (from.empty() || counterpart.versions.empty() || same_versions(from, counterpart.versions)) continue;
    // The group comes from the newer plug-in's vendor, the old versions from the chosen older
    // plug-in.
    groups.of(plugin).changed.push_back({plugin.name, counterpart.formats, from, counterpart.versions});
    ++diff.counts.changed;
  }
  for (const auto& plugin : older) {
    // Removed only when no newer plug-in matches it; an older plug-in that matched but was not
    // chosen as a counterpart is neither removed nor changed.
    if (!in_newer.matches(plugin).empty()) continue;
    groups.of(plugin).removed.push_back(entry_of(plugin));
    ++diff.counts.removed;
  }
  diff.vendors = std::move(groups).sorted(collator);
  return diff;
}

nlohmann::ordered_json scan_diff_json(const ScanDiff& diff) {
  const auto entries = [](const std::vector<ScanDiffEntry>& list) {
    auto json = nlohmann::ordered_json::array();
    for (const auto& entry : list) {
      json.push_back({{"name", entry.name}, {"formats", entry.formats}, {"versions", entry.versions}});
    }
    return json;
  };
  auto vendors = nlohmann::ordered_json::array();
  for (const auto& group : diff.vendors) {
    auto changed = nlohmann::ordered_json::array();
    for (const auto& change : group.changed) {
      changed.push_back({{"name", change.name},
                         {"formats", change.formats},
                         {"fromVersions", change.from_versions},
                         {"toVersions", change.to_versions}});
    }
    // Every group writes all three lists, even when empty.
    vendors.push_back({{"vendor", group.vendor},
                       {"added", entries(group.added)},
                       {"removed", entries(group.removed)},
                       {"changed", std::move(changed)}});
  }
  return {
      {"counts", {{"added", diff.counts.added}, {"removed", diff.counts.removed}, {"changed", diff.counts.changed}}},
      {"vendors", std::move(vendors)}};
}

std::string scan_diff_summary(const ScanDiffCounts& counts) {
  // Only the changed part takes a singular: counts 2, 0, 1 give "2 added, 0 removed, 1 version
  // changed".
  return std::to_string(counts.added) + " added, " + std::to_string(counts.removed) + " removed, " +
         std::to_string(counts.changed) + (counts.changed == 1 ? " version changed" : " versions changed");
}

}  // namespace rackward
