// The search order over catalogue files, the compiled-in fallback, and the parsed catalogue kept
// for as long as the chosen file is unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "platform/application_folders.hpp"
#include "vendor_test_support.hpp"
#include "vendors/catalogue_search_places.hpp"
#include "vendors/vendor_catalogue_cache.hpp"
#include "vendors/vendor_catalogue_document.hpp"

namespace rackward {
namespace {

using test_support::catalogue_named;
using test_support::catalogue_text;
using test_support::ScopedEnvironmentVariable;
using test_support::ScopedWorkingDirectory;
using test_support::TemporaryFolder;
using test_support::vendor_row;
using test_support::write_file;

std::string first_display_name(VendorCatalogueCache& cache) {
  const auto catalogue = cache.load();
  return catalogue->rows().empty() ? std::string("(empty)") : catalogue->rows().front().display_name;
}

TEST(CatalogueCandidates, come_in_search_order_and_leave_out_places_that_are_unknown) {
  const std::filesystem::path cache = "/home/ann/Library/Application Support/Rackward/vendor_aliases.json";
  const std::filesystem::path executable = "/opt/rackward/bin";
  const std::filesystem::path work = "/work/tree";
  using Paths = std::vector<std::filesystem::path>;
  const std::pair<CatalogueSearchPlaces, Paths> cases[] = {
      {{cache, executable, work},
       {cache, executable / "vendor_aliases.json", executable / "resources/vendor_aliases.json",
        work / "vendor_aliases.json", work / "src/src/vendor_aliases.json", work / "src/vendor_aliases.json"}},
      {{std::nullopt, executable, work},
       {executable / "vendor_aliases.json", executable / "resources/vendor_aliases.json", work / "vendor_aliases.json",
        work / "src/src/vendor_aliases.json", work / "src/vendor_aliases.json"}},
      {{cache, std::nullopt, work},
       {cache, work / "vendor_aliases.json", work / "src/src/vendor_aliases.json", work / "src/vendor_aliases.json"}},
      {{cache, executable, std::nullopt},
       {cache, executable / "vendor_aliases.json", executable / "resources/vendor_aliases.json"}},
      {{std::nullopt, std::nullopt, std::nullopt}, {}},
  };
  for (const auto& [places, expected] : cases) {
    EXPECT_EQ(catalogue_candidates(places), expected);
  }
}

TEST(CurrentCatalogueSearchPlaces, take_the_cache_from_the_data_folder_and_follow_the_working_directory) {
  const TemporaryFolder work;
  const ScopedWorkingDirectory working_directory(work.path());
  const ScopedEnvironmentVariable home("HOME", "/home/ann");
  const ScopedEnvironmentVariable data("XDG_DATA_HOME", "/home/ann/data");
  const auto executable_folder = running_executable_folder();
  ASSERT_TRUE(executable_folder.has_value());
  EXPECT_TRUE(std::filesystem::exists(*executable_folder / "vendor_tests"));
  const auto places = current_catalogue_search_places(executable_folder);
  ASSERT_TRUE(application_data_folder().has_value());
  EXPECT_EQ(places.cache_file, *application_data_folder() / "vendor_aliases.json");
  EXPECT_EQ(places.working_folder, std::filesystem::canonical(work.path()));
  EXPECT_EQ(places.executable_folder, executable_folder);
}

// A tree with one folder per place: home (the cache), bin (the executable) and work.
class CatalogueSearch : public ::testing::Test {
 protected:
  [[nodiscard]] CatalogueSearchPlaces places() const {
    return {root_.path() / "home/Library/Application Support/Rackward/vendor_aliases.json", root_.path() / "bin",
            root_.path() / "work"};
  }
  VendorCatalogueCache cache_for_places() {
    return VendorCatalogueCache([this] { return places(); });
  }
  void write(const std::string& relative, const std::string& text) const { write_file(path(relative), text); }
  [[nodiscard]] std::filesystem::path path(const std::string& relative) const { return root_.path() / relative; }

  static constexpr const char* cache_copy = "home/Library/Application Support/Rackward/vendor_aliases.json";
  TemporaryFolder root_;
};

TEST_F(CatalogueSearch, the_first_usable_candidate_is_the_catalogue_and_faulty_ones_are_skipped_silently) {
  struct SearchCase {
    std::string description;
    std::map<std::string, std::string> files;
    std::string expected;
  };
  const std::map<std::string, std::string> all_six = {
      {cache_copy, catalogue_named("cache")},
      {"bin/vendor_aliases.json", catalogue_named("beside the executable")},
      {"bin/resources/vendor_aliases.json", catalogue_named("resources")},
      {"work/vendor_aliases.json", catalogue_named("working directory")},
      {"work/src/src/vendor_aliases.json", catalogue_named("src/src")},
      {"work/src/vendor_aliases.json", catalogue_named("src")},
  };
  const auto without = [&](std::initializer_list<std::string> left_out) {
    auto files = all_six;
    for (const auto& name : left_out) files.erase(name);
    return files;
  };
  const auto with_cache = [&](const std::string& text) {
    auto files = all_six;
    files[cache_copy] = text;
    return files;
  };
  const SearchCase cases[] = {
      {"all present", all_six, "cache"},
      {"no cache", without({cache_copy}), "beside the executable"},
      {"only resources on", without({cache_copy, "bin/vendor_aliases.json"}), "resources"},
      {"only the working directory on",
       without({cache_copy, "bin/vendor_aliases.json", "bin/resources/vendor_aliases.json"}), "working directory"},
      {"only the development tree",
       without(
           {cache_copy, "bin/vendor_aliases.json", "bin/resources/vendor_aliases.json", "work/vendor_aliases.json"}),
       "src/src"},
      {"only the development source folder", {{"work/src/vendor_aliases.json", catalogue_named("src")}}, "src"},
      {"cache holds an empty list", with_cache(" [ ] "), "beside the executable"},
      {"cache is malformed", with_cache("[{\"display_name\": "), "beside the executable"},
      {"cache lacks a member", with_cache(R"([{"display_name": "x", "domain": "", "download_url": ""}])"),
       "beside the executable"},
      {"cache repeats a member",
       with_cache(R"([{"display_name": "x", "display_name": "y", "domain": "", "download_url": "", "aliases": []}])"),
       "beside the executable"},
      {"cache is not UTF-8",
       with_cache("[{\"display_name\": \"\xFF\", \"domain\": \"\", \"download_url\": \"\", \"aliases\": []}]"),
       "beside the executable"},
      {"cache has only unusable rows", with_cache(catalogue_text({vendor_row("   ", "", "", {})})), "   "},
  };
  for (const auto& example : cases) {
    std::filesystem::remove_all(root_.path() / "home");
    std::filesystem::remove_all(root_.path() / "bin");
    std::filesystem::remove_all(root_.path() / "work");
    for (const auto& [relative, text] : example.files) write(relative, text);
    auto cache = cache_for_places();
    EXPECT_EQ(first_display_name(cache), example.expected) << example.description;
  }
}

TEST_F(CatalogueSearch, a_folder_in_place_of_a_candidate_is_skipped) {
  std::filesystem::create_directories(path(cache_copy));
  write("bin/vendor_aliases.json", catalogue_named("beside the executable"));
  auto cache = cache_for_places();
  EXPECT_EQ(first_display_name(cache), "beside the executable");
}

TEST_F(CatalogueSearch, without_any_usable_candidate_the_compiled_in_catalogue_is_used) {
  write(cache_copy, "[]");
  write("work/src/vendor_aliases.json", "not json");
  auto cache = cache_for_places();
  const auto compiled_in = parse_vendor_catalogue(compiled_in_vendor_catalogue());
  ASSERT_TRUE(compiled_in.ok()) << compiled_in.error();
  const auto catalogue = cache.load();
  ASSERT_EQ(catalogue->rows().size(), compiled_in.value().size());
  EXPECT_EQ(catalogue->rows().size(), 249U);
  EXPECT_EQ(catalogue->rows().front().display_name, compiled_in.value().front().display_name);
}

TEST(CatalogueSearchInThisProcess, uses_the_cache_in_the_data_folder_and_without_one_the_working_directory_copies) {
  const TemporaryFolder home;
  const TemporaryFolder empty_home;
  const TemporaryFolder work;
  write_file(work.path() / "src/vendor_aliases.json", catalogue_named("development tree"));
  const ScopedWorkingDirectory working_directory(work.path());
  VendorCatalogueCache cache;
  {
    const ScopedEnvironmentVariable environment("HOME", home.path().string());
    const ScopedEnvironmentVariable data("XDG_DATA_HOME", (home.path() / "data").string());
    write_file(*application_data_folder() / "vendor_aliases.json", catalogue_named("cache"));
    EXPECT_EQ(first_display_name(cache), "cache");
  }
  const ScopedEnvironmentVariable environment("HOME", empty_home.path().string());
  const ScopedEnvironmentVariable data("XDG_DATA_HOME", (empty_home.path() / "data").string());
  EXPECT_EQ(first_display_name(cache), "development tree");
}

TEST_F(CatalogueSearch, an_unchanged_file_is_not_read_again) {
  write(cache_copy, catalogue_named("cache"));
  auto cache = cache_for_places();
  const auto first = cache.load();
  const auto second = cache.load();
  EXPECT_EQ(first.get(), second.get());
}

TEST_F(CatalogueSearch, a_file_rewritten_to_the_same_size_is_read_again_when_its_modification_time_changed) {
  write(cache_copy, catalogue_named("before"));
  const auto written = std::filesystem::last_write_time(path(cache_copy));
  auto cache = cache_for_places();
  EXPECT_EQ(first_display_name(cache), "before");

  write(cache_copy, catalogue_named("after!"));
  std::filesystem::last_write_time(path(cache_copy), written + std::chrono::nanoseconds(1));
  EXPECT_EQ(first_display_name(cache), "after!");
}

TEST_F(CatalogueSearch, a_file_replaced_by_another_of_the_same_size_and_time_is_read_again) {
  write(cache_copy, catalogue_named("before"));
  const auto written = std::filesystem::last_write_time(path(cache_copy));
  auto cache = cache_for_places();
  EXPECT_EQ(first_display_name(cache), "before");

  // Keep the old file alive so that the replacement cannot reuse its inode.
  std::filesystem::create_hard_link(path(cache_copy), root_.path() / "old catalogue");
  write("replacement.json", catalogue_named("after!"));
  std::filesystem::last_write_time(path("replacement.json"), written);
  std::filesystem::rename(path("replacement.json"), path(cache_copy));
  ASSERT_EQ(std::filesystem::last_write_time(path(cache_copy)), written);
  EXPECT_EQ(first_display_name(cache), "after!");
}

TEST_F(CatalogueSearch, a_cache_written_by_a_refresh_is_used_from_the_next_load_on_and_a_spoilt_one_is_passed_over) {
  write("work/src/vendor_aliases.json", catalogue_named("development tree"));
  auto cache = cache_for_places();
  EXPECT_EQ(first_display_name(cache), "development tree");

  write(cache_copy, catalogue_named("refreshed"));
  EXPECT_EQ(first_display_name(cache), "refreshed");

  write(cache_copy, "[{\"display_name\": \"partly wri");
  EXPECT_EQ(first_display_name(cache), "development tree");

  std::filesystem::remove(path(cache_copy));
  EXPECT_EQ(first_display_name(cache), "development tree");
}

}  // namespace
}  // namespace rackward
