// The refresh downloads the manifest, and the catalogue only when the cache does not already hold
// the published one. Both documents are cached byte for byte as received, each through a
// temporary file in the cache folder that is renamed over the old one, so that a lookup reading
// the cache meets either the old or the new document, never a part of one.
#include "vendors/vendor_alias_refresh.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

#include "common/file_reading.hpp"
#include "common/http_client.hpp"
#include "common/private_folder.hpp"
#include "common/unicode_text.hpp"
#include "platform/network_client.hpp"
#include "vendors/vendor_catalogue.hpp"

namespace rackward {
namespace {

namespace fs = std::filesystem;
using Refresh = Outcome<std::string>;

void print(std::ostream& progress, const std::string& line) {
  progress << "Rackward: " << line << '\n' << std::flush;
}

std::string shown(const fs::path& path) {
  return text_from_bytes(path.string());
}

std::string shown(const std::optional<std::string>& updated_at) {
  return updated_at.value_or("not provided");
}

bool is_success(long status) {
  return status >= 200 && status <= 299;
}

std::optional<VendorAliasManifest> cached_manifest() {
  const auto path = vendor_alias_manifest_cache_path();
  if (!path) return std::nullopt;
  const auto text = read_whole_file(*path, http_default_body_limit);
  if (!text) return std::nullopt;
  auto manifest = parse_vendor_alias_manifest(*text);
  if (!manifest.ok()) return std::nullopt;
  return std::move(manifest).value();
}

std::string system_error_text(int error_number) {
  return std::error_code(error_number, std::generic_category()).message();
}

// The ending that marks the temporary files written beside a target before the rename.
std::string temporary_prefix(const fs::path& target) {
  return target.filename().string() + ".tmp-";
}

// A refresh that was killed between writing and renaming leaves its temporary file behind. One
// that has not been written to for a while belongs to no refresh still running, and goes.
void remove_stale_temporary_files(const fs::path& target) {
  constexpr auto stale_after = std::chrono::minutes(5);
  const auto prefix = temporary_prefix(target);
  std::error_code error;
  fs::directory_iterator listing(target.parent_path(), error);
  if (error) return;
  const auto now = fs::file_time_type::clock::now();
  for (const fs::directory_iterator end; listing != end; listing.increment(error)) {
    const auto& entry = *listing;
    if (!entry.path().filename().string().starts_with(prefix)) continue;
    std::error_code ignored;
    if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) continue;
    const auto written = entry.last_write_time(ignored);
    if (ignored || now - written < stale_after) continue;
    fs::remove(entry.path(), ignored);
  }
}

// Writes the bytes to a fresh file beside the target, flushes them to the disk, and renames the
// file over the target, so that a crash leaves either the old document or the whole new one.
Outcome<Nothing> replace_file(const fs::path& target, const std::string& bytes) {
  std::random_device entropy;
  std::FILE* file = nullptr;
  fs::path temporary;
  for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
    temporary = target.parent_path() / (temporary_prefix(target) + std::to_string(entropy()));
    errno = 0;
    file = std::fopen(temporary.c_str(), "wbx");
    if (file == nullptr && errno != EEXIST) return Outcome<Nothing>::failure(system_error_text(errno));
  }
  if (file == nullptr) return Outcome<Nothing>::failure(system_error_text(EEXIST));
  errno = 0;
  // fsync is POSIX, on macOS and Linux alike.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
                       ::fsync(::fileno(file)) == 0;
  const int write_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const int error = written ? errno : write_error;
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return Outcome<Nothing>::failure(system_error_text(error != 0 ? error : EIO));
  }
  std::error_code renamed;
  fs::rename(temporary, target, renamed);
  if (renamed) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return Outcome<Nothing>::failure(renamed.message());
  }
  return Nothing{};
}

Outcome<Nothing> store(const fs::path& target, const std::string& bytes, const std::string& folder_failure,
                       const std::string& save_failure) {
  // The cache lies in the data folder, which is the user's alone.
  const auto folder = make_private_folder(target.parent_path());
  if (!folder.ok()) return Outcome<Nothing>::failure(folder_failure + folder.error());
  const auto written = replace_file(target, bytes);
  if (!written.ok()) return Outcome<Nothing>::failure(save_failure + written.error());
  return Nothing{};
}

}  // namespace

Refresh refresh_vendor_alias_cache(const VendorAliasRefreshSettings& settings, std::ostream& progress) {
  print(progress, "checking vendor alias manifest...");
  if (const auto cache_path = vendor_alias_cache_path()) remove_stale_temporary_files(*cache_path);
  if (const auto manifest_path = vendor_alias_manifest_cache_path()) remove_stale_temporary_files(*manifest_path);
  auto created = make_native_http_client({std::string(vendor_alias_refresh_user_agent), settings.time_limit});
  if (!created.ok()) return Refresh::failure("Could not create vendor alias updater: " + created.error());
  auto client = std::move(created).value();

  const auto manifest_url = settings.site_url + "/vendor_aliases_manifest.json";
  print(progress, "downloading vendor alias manifest from " + manifest_url);
  const auto manifest_response = client->get(manifest_url);
  if (!manifest_response.ok())
    return Refresh::failure("Could not download vendor alias manifest: " + manifest_response.error());
  if (!is_success(manifest_response.value().status)) {
    const auto message =
        "Vendor alias manifest download failed with status " + http_status_text(manifest_response.value().status) + ".";
    print(progress, message);
    return Refresh::failure(message);
  }
  if (manifest_response.value().body_error) {
    return Refresh::failure("Could not read vendor alias manifest response: " + *manifest_response.value().body_error);
  }
  const auto& manifest_text = manifest_response.value().body;
  auto parsed = parse_vendor_alias_manifest(manifest_text);
  if (!parsed.ok()) return Refresh::failure("Vendor alias manifest JSON is invalid: " + parsed.error());
  const auto published = std::move(parsed).value();
  const auto version = std::to_string(published.version);
  print(progress, "cloud vendor alias manifest version = " + version + ", updated_at = " + shown(published.updated_at));

  if (const auto cached = cached_manifest()) {
    print(progress, "local vendor alias manifest version = " + std::to_string(cached->version) +
                        ", updated_at = " + shown(cached->updated_at));
    if (cached_vendor_aliases_are_valid() && vendor_manifest_matches(*cached, published)) {
      print(progress, "vendor aliases already current at version " + version + ".");
      return "Vendor aliases already current at version " + version + ".";
    }
    print(progress, "cached aliases are outdated or invalid; refreshing cache...");
  } else {
    print(progress, "no cached vendor alias manifest found; downloading aliases...");
  }

  const auto catalogue_url =
      published.url && !is_blank(*published.url) ? *published.url : settings.site_url + "/vendor_aliases.json";
  print(progress, "downloading vendor aliases from " + catalogue_url);
  const auto catalogue_response = client->get(catalogue_url, vendor_catalogue_size_limit);
  if (!catalogue_response.ok())
    return Refresh::failure("Could not download vendor aliases: " + catalogue_response.error());
  if (!is_success(catalogue_response.value().status)) {
    const auto message =
        "Vendor alias download failed with status " + http_status_text(catalogue_response.value().status) + ".";
    print(progress, message);
    return Refresh::failure(message);
  }
  if (catalogue_response.value().body_error) {
    return Refresh::failure("Could not read vendor alias response: " + *catalogue_response.value().body_error);
  }
  const auto& catalogue_text = catalogue_response.value().body;
  const auto rows = validate_vendor_alias_json(catalogue_text);
  if (!rows.ok()) return Refresh::failure(rows.error());
  const auto entries = std::to_string(rows.value().size());

  const auto cache_path = vendor_alias_cache_path();
  if (!cache_path) return Refresh::failure("Could not determine local vendor alias cache path.");
  const auto stored = store(*cache_path, catalogue_text,
                            "Could not create vendor alias cache folder: ", "Could not save vendor alias cache: ");
  if (!stored.ok()) return Refresh::failure(stored.error());

  if (const auto manifest_path = vendor_alias_manifest_cache_path()) {
    const auto manifest_stored =
        store(*manifest_path, manifest_text,
              "Could not create vendor alias manifest cache folder: ", "Could not save vendor alias manifest cache: ");
    if (!manifest_stored.ok()) return Refresh::failure(manifest_stored.error());
    print(progress, "cached vendor alias manifest at " + shown(*manifest_path));
  }

  print(progress, "cached " + entries + " vendor aliases at " + shown(*cache_path) + " (version " + version + ").");
  return "Updated vendor aliases to version " + version + ": " + entries + " entries cached at " + shown(*cache_path);
}

}  // namespace rackward
