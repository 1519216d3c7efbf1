// refresh_vendor_alias_cache against the stand-in site, with HOME and the data folder in a
// temporary folder.
#include "vendors/vendor_alias_refresh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "maker_site.hpp"
#include "platform/application_folders.hpp"
#include "support/file_contents.hpp"
#include "support/scoped_environment_variable.hpp"
#include "support/temporary_folder.hpp"
#include "vendors/vendor_catalogue.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using maker_site::CannedAnswer;
using maker_site::MakerSite;
using test_support::read_file;
using test_support::ScopedEnvironmentVariable;
using test_support::TemporaryFolder;
using test_support::write_file;

constexpr const char* catalogue_path = "/vendor_aliases.json";
constexpr const char* manifest_path = "/vendor_aliases_manifest.json";

// Three rows, the last one unusable; written the way a publisher might, with its own spacing.
constexpr const char* published_catalogue = R"([
 {"display_name": "FabFilter", "domain": "fabfilter.com", "download_url": "https://www.fabfilter.com/download", "aliases": ["FabFilter"]},
 {"display_name": "Quorvin Plugins", "domain": "", "download_url": "", "aliases": ["Quorvin Plugins", "Trelm"]},
 {"display_name": "  ", "domain": "", "download_url": "", "aliases": []}
]
)";
constexpr const char* published_manifest = "{\"version\": 7, \"updated_at\": \"2025-03-01T10:00:00.000Z\"}\n";
constexpr const char* old_catalogue =
    R"([{"display_name":"Old","domain":"old.example","download_url":"","aliases":[]}])";
constexpr const char* old_manifest = R"({"version":6,"updated_at":"2025-01-01T00:00:00.000Z"})";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

CannedAnswer answer_with(int status, std::string body) {
  return CannedAnswer{status, std::move(body), "application/json", {}, {}};
}

class VendorAliasRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(site.start()); }

  void TearDown() override { site.stop(); }

  // The application's data folder: under XDG_DATA_HOME on Linux, under HOME on macOS.
  [[nodiscard]] static fs::path cache_folder() { return application_data_folder().value(); }
  [[nodiscard]] fs::path catalogue_cache() const { return cache_folder() / "vendor_aliases.json"; }
  [[nodiscard]] fs::path manifest_cache() const { return cache_folder() / "vendor_aliases_manifest.json"; }

  Outcome<std::string> refresh(std::chrono::milliseconds time_limit = std::chrono::milliseconds(2'000)) {
    progress.str("");
    return refresh_vendor_alias_cache({site.base_url(), time_limit}, progress);
  }

  [[nodiscard]] std::vector<std::string> printed() const { return lines_of(progress.str()); }

  void keep_old_cache() {
    write_file(catalogue_cache(), old_catalogue);
    write_file(manifest_cache(), old_manifest);
  }

  TemporaryFolder home;
  ScopedEnvironmentVariable home_variable{"HOME", home.path().string()};
  ScopedEnvironmentVariable data_variable{"XDG_DATA_HOME", (home.path() / "data").string()};
  std::ostringstream progress;
  MakerSite site{{"key", published_catalogue, published_manifest, "0.1.3", false}};
};

TEST_F(VendorAliasRefreshTest, a_first_refresh_caches_both_documents_byte_for_byte_and_reports_every_step) {
  const auto result = refresh();
  ASSERT_TRUE(result.ok()) << result.error();
  const auto cache = catalogue_cache().string();
  EXPECT_EQ(result.value(), "Updated vendor aliases to version 7: 3 entries cached at " + cache);
  EXPECT_EQ(read_file(catalogue_cache()), published_catalogue);
  EXPECT_EQ(read_file(manifest_cache()), published_manifest);
  EXPECT_EQ(printed(), (std::vector<std::string>{
                           "Rackward: checking vendor alias manifest...",
                           "Rackward: downloading vendor alias manifest from " + site.base_url() + manifest_path,
                           "Rackward: cloud vendor alias manifest version = 7, updated_at = 2025-03-01T10:00:00.000Z",
                           "Rackward: no cached vendor alias manifest found; downloading aliases...",
                           "Rackward: downloading vendor aliases from " + site.base_url() + catalogue_path,
                           "Rackward: cached vendor alias manifest at " + manifest_cache().string(),
                           "Rackward: cached 3 vendor aliases at " + cache + " (version 7).",
                       }));
  // Nothing but the two documents is left in the cache folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache_folder()), fs::directory_iterator()), 2);
  const auto downloads = site.requests_for(catalogue_path);
  ASSERT_EQ(downloads.size(), 1U);
  EXPECT_EQ(downloads[0].header("User-Agent"), "Rackward/0.1 vendor-alias-refresh");
}

TEST_F(VendorAliasRefreshTest, a_matching_cache_is_already_current_without_downloading_the_catalogue) {
  write_file(catalogue_cache(), published_catalogue);
  write_file(manifest_cache(), R"({"version": 7})");
  site.answer(manifest_path, answer_with(200, R"({"version": 7})"));
  const auto result = refresh();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), "Vendor aliases already current at version 7.");
  EXPECT_EQ(printed().at(2), "Rackward: cloud vendor alias manifest version = 7, updated_at = not provided");
  EXPECT_EQ(printed().at(3), "Rackward: local vendor alias manifest version = 7, updated_at = not provided");
  EXPECT_EQ(printed().back(), "Rackward: vendor aliases already current at version 7.");
  EXPECT_TRUE(site.requests_for(catalogue_path).empty());
}

TEST_F(VendorAliasRefreshTest, an_outdated_or_invalid_cache_is_downloaded_again) {
  for (const auto* cached_catalogue : {old_catalogue, "[]"}) {
    write_file(catalogue_cache(), cached_catalogue);
    write_file(manifest_cache(), cached_catalogue == std::string("[]") ? published_manifest : old_manifest);
    site.clear_requests();
    const auto result = refresh();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(printed().at(4), "Rackward: cached aliases are outdated or invalid; refreshing cache...");
    EXPECT_EQ(site.requests_for(catalogue_path).size(), 1U);
    EXPECT_EQ(read_file(catalogue_cache()), published_catalogue);
    EXPECT_EQ(read_file(manifest_cache()), published_manifest);
  }
}

TEST_F(VendorAliasRefreshTest, the_manifest_url_names_the_catalogue_unless_it_is_blank) {
  site.answer("/catalogues/7.json", answer_with(200, published_catalogue));
  site.answer(manifest_path,
              answer_with(200, R"({"version": 7, "url": ")" + site.base_url() + R"(/catalogues/7.json"})"));
  ASSERT_TRUE(refresh().ok());
  EXPECT_EQ(site.requests_for("/catalogues/7.json").size(), 1U);
  EXPECT_TRUE(site.requests_for(catalogue_path).empty());

  fs::remove_all(cache_folder());
  site.answer(manifest_path, answer_with(200, R"({"version": 7, "url": "  "})"));
  ASSERT_TRUE(refresh().ok());
  EXPECT_EQ(site.requests_for(catalogue_path).size(), 1U);
}

TEST_F(VendorAliasRefreshTest, a_failed_refresh_keeps_the_old_cache_byte_for_byte) {
  struct FailureCase {
    std::string path;
    CannedAnswer answer;
    std::string error;
    bool printed;  // whether the error is also a progress line
  };
  const std::vector<FailureCase> cases{
      {manifest_path, answer_with(404, "gone"), "Vendor alias manifest download failed with status 404 Not Found.",
       true},
      {manifest_path, answer_with(503, "busy"),
       "Vendor alias manifest download failed with status 503 Service Unavailable.", true},
      {manifest_path, answer_with(200, R"({"version": -1})"), "", false},
      {catalogue_path, answer_with(404, "gone"), "Vendor alias download failed with status 404 Not Found.", true},
      {catalogue_path, answer_with(503, "busy"), "Vendor alias download failed with status 503 Service Unavailable.",
       true},
      {catalogue_path, answer_with(200, "[]"), "Vendor alias JSON is empty.", false},
      {catalogue_path, answer_with(200, R"([{"display_name": " ", "domain": "", "download_url": "", "aliases": []}])"),
       "Vendor alias JSON did not contain any usable vendor entries.", false},
      {catalogue_path, answer_with(200, R"([{"display_name": "A", "domain": "", "download_url": ""}])"), "", false},
      {catalogue_path,
       answer_with(200, R"([{"display_name": "A", "domain": "", "download_url": "", "aliases": [], "x": )" +
                            std::string(5'000, '[') + std::string(5'000, ']') + "}]"),
       "Vendor alias JSON is invalid: the document nests deeper than 64 levels", false},
      // Sites that send without end are cut off at the size limit, well within the time limit.
      {manifest_path, CannedAnswer{302, "", "text/plain", {}, "/stand-in/endless"},
       "Could not read vendor alias manifest response: the answer is larger than 4 MiB", false},
      {catalogue_path, CannedAnswer{302, "", "text/plain", {}, "/stand-in/endless"},
       "Could not read vendor alias response: the answer is larger than 16 MiB", false},
  };
  for (const auto& example : cases) {
    keep_old_cache();
    site.clear_answers();
    site.answer(example.path, example.answer);
    // A generous time limit: the endless answers must end at the size limit, not at this one.
    const auto result = refresh(std::chrono::milliseconds(30'000));
    ASSERT_FALSE(result.ok()) << example.answer.body;
    if (example.error.empty()) {
      const auto prefix =
          example.path == manifest_path ? "Vendor alias manifest JSON is invalid: " : "Vendor alias JSON is invalid: ";
      EXPECT_TRUE(result.error().starts_with(prefix)) << result.error();
      EXPECT_GT(result.error().size(), std::string(prefix).size());
    } else {
      EXPECT_EQ(result.error(), example.error);
    }
    EXPECT_EQ(printed().back() == "Rackward: " + example.error, example.printed) << progress.str();
    EXPECT_EQ(read_file(catalogue_cache()), old_catalogue);
    EXPECT_EQ(read_file(manifest_cache()), old_manifest);
    EXPECT_EQ(std::distance(fs::directory_iterator(cache_folder()), fs::directory_iterator()), 2);
  }
}

TEST_F(VendorAliasRefreshTest, temporary_files_left_by_an_interrupted_refresh_are_cleared_but_a_recent_one_stays) {
  keep_old_cache();
  // As a refresh killed between writing and renaming leaves them, an hour ago; and one that another
  // refresh may be writing right now.
  const auto stale_catalogue = cache_folder() / "vendor_aliases.json.tmp-123";
  const auto stale_manifest = cache_folder() / "vendor_aliases_manifest.json.tmp-456";
  const auto recent = cache_folder() / "vendor_aliases.json.tmp-789";
  const auto unrelated = cache_folder() / "notes.json.tmp-1";
  for (const auto& file : {stale_catalogue, stale_manifest, recent, unrelated}) write_file(file, "[{\"display");
  for (const auto& file : {stale_catalogue, stale_manifest, unrelated}) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }

  ASSERT_TRUE(refresh().ok());

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(cache_folder())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"notes.json.tmp-1", "vendor_aliases.json", "vendor_aliases.json.tmp-789",
                                            "vendor_aliases_manifest.json"}));
  EXPECT_EQ(read_file(catalogue_cache()), published_catalogue);
}

TEST_F(VendorAliasRefreshTest, no_answer_and_a_time_out_fail_with_the_download_texts) {
  keep_old_cache();
  std::string closed_site;
  {
    MakerSite stopped{{"key", "[]", "{}", "0.1.3", false}};
    ASSERT_TRUE(stopped.start());
    closed_site = stopped.base_url();
  }
  const auto unanswered = refresh_vendor_alias_cache({closed_site, std::chrono::milliseconds(2'000)}, progress);
  ASSERT_FALSE(unanswered.ok());
  EXPECT_TRUE(unanswered.error().starts_with("Could not download vendor alias manifest: ")) << unanswered.error();

  site.answer(manifest_path,
              CannedAnswer{200, published_manifest, "application/json", std::chrono::milliseconds(2'000), {}});
  const auto late = refresh(std::chrono::milliseconds(200));
  ASSERT_FALSE(late.ok());
  EXPECT_TRUE(late.error().starts_with("Could not download vendor alias manifest: ")) << late.error();
  EXPECT_NE(late.error().find("timed out"), std::string::npos) << late.error();

  site.clear_answers();
  site.answer(manifest_path,
              answer_with(200, R"({"version": 7, "url": ")" + closed_site + R"(/vendor_aliases.json"})"));
  const auto no_catalogue = refresh();
  ASSERT_FALSE(no_catalogue.ok());
  EXPECT_TRUE(no_catalogue.error().starts_with("Could not download vendor aliases: ")) << no_catalogue.error();

  site.clear_answers();
  site.answer(catalogue_path,
              CannedAnswer{200, published_catalogue, "application/json", std::chrono::milliseconds(2'000), {}});
  const auto late_catalogue = refresh(std::chrono::milliseconds(300));
  ASSERT_FALSE(late_catalogue.ok());
  EXPECT_TRUE(late_catalogue.error().starts_with("Could not download vendor aliases: ")) << late_catalogue.error();

  EXPECT_EQ(read_file(catalogue_cache()), old_catalogue);
  EXPECT_EQ(read_file(manifest_cache()), old_manifest);
}

TEST_F(VendorAliasRefreshTest, a_cache_folder_that_cannot_be_made_fails_with_the_folder_text) {
  write_file(cache_folder().parent_path(), "a file where the folder should be");
  const auto result = refresh();
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("Could not create vendor alias cache folder: ")) << result.error();
}

TEST_F(VendorAliasRefreshTest, the_compiled_in_catalogue_served_by_the_site_is_cached_whole) {
  MakerSite served{
      {"key", std::string(compiled_in_vendor_catalogue()), maker_site::default_manifest_text(1), "0.1.3", false}};
  ASSERT_TRUE(served.start());
  const auto result = refresh_vendor_alias_cache({served.base_url(), std::chrono::milliseconds(2'000)}, progress);
  ASSERT_TRUE(result.ok()) << result.error();
  const auto rows = validate_vendor_alias_json(compiled_in_vendor_catalogue());
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(result.value(), "Updated vendor aliases to version 1: " + std::to_string(rows.value().size()) +
                                " entries cached at " + catalogue_cache().string());
  EXPECT_EQ(read_file(catalogue_cache()), compiled_in_vendor_catalogue());
}

}  // namespace
}  // namespace rackward
