// MakerSite: a stand-in for the maker's web site on loopback, for development and tests. It serves
// the vendor catalogue and its manifest, the version file, the web pages and the rebuild assistant,
// and can be told to answer any path with a canned status, body, delay or redirect.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rackward::maker_site {

// Where on loopback the site listens: development and most tests use IPv4.
enum class LoopbackAddress { ipv4, ipv6 };

struct MakerSiteSettings {
  std::string access_key;                      // what the rebuild assistant expects in x-rackward-key
  std::string catalogue;                       // the text served as /vendor_aliases.json
  std::string manifest;                        // the text served as /vendor_aliases_manifest.json
  std::string app_version = RACKWARD_VERSION;  // the application's own, so no update is offered
  bool log_requests = false;                   // one line per request on standard error, never a header's value
  LoopbackAddress address = LoopbackAddress::ipv4;
};

// An answer that replaces whatever the site would say for one path, whatever the method. Status 0
// keeps the site's own answer and only delays it.
struct CannedAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::chrono::milliseconds delay{0};
  std::string location;  // sent as Location when not empty, for redirects
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of the header, compared without regard to case; none when absent.
  [[nodiscard]] std::optional<std::string> header(const std::string& name) const;
};

// A manifest naming the given version, published at a fixed time, without a catalogue address.
std::string default_manifest_text(unsigned version);

class MakerSite {
 public:
  explicit MakerSite(MakerSiteSettings settings);
  ~MakerSite();
  MakerSite(const MakerSite&) = delete;
  MakerSite& operator=(const MakerSite&) = delete;

  // Binds its loopback address (port 0 picks a free one) and answers on a thread of its own until stop().
  // Gives the port, or none when it could not bind.
  std::optional<int> start(int port = 0);
  // Binds like start() and reports the port, then answers on the calling thread until stopped.
  bool serve(int port, const std::function<void(int)>& on_listening);
  void stop();

  [[nodiscard]] std::string base_url() const;

  void answer(const std::string& path, CannedAnswer answer);
  void clear_answers();

  [[nodiscard]] std::vector<RecordedRequest> requests() const;
  // The requests made for one path, in arrival order.
  [[nodiscard]] std::vector<RecordedRequest> requests_for(const std::string& path) const;
  void clear_requests();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rackward::maker_site
