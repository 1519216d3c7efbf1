// The stand-in site's routes. Every request goes through one handler that records it, applies a
// canned answer when one is set for its path, and otherwise answers as the maker's site does.
#include "maker_site.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "rebuild_plan_composer.hpp"
#include "reset_password_page.hpp"

namespace rackward::maker_site {
namespace {

constexpr std::string_view test_prefix = "/stand-in/";

// Compares byte by byte after std::tolower, so only ASCII letters fold: "Content-Type" matches
// "content-type", but letters outside ASCII must match exactly. Texts of different length never
// match.
bool same_text_ignoring_case(std::string_view left, std::string_view right) {
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// Takes as long for a wrong key of any length as for the right one, so that the answer's timing
// tells nothing about the key.
bool key_matches(std::string_view given, std::string_view expected) {
  // A length mismatch starts the difference at 1. Without this, a given key "ab" against an
  // expected "abc" would fail only through the zero byte read past its end, and a given key longer
  // than expected would match on its prefix.
  unsigned difference = given.size() == expected.size() ? 0U : 1U;
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const auto given_byte = index < given.size() ? static_cast<unsigned char>(given[index]) : 0U;
    difference |= given_byte ^ static_cast<unsigned char>(expected[index]);
  }
  // An empty expected key refuses every given key, the empty one included, so a site with no
  // access_key set answers 401 to every rebuild request.
  return difference == 0U && !expected.empty();
}

std::optional<int> number_after(std::string_view path, std::string_view prefix) {
  if (path.substr(0, prefix.size()) != prefix) return std::nullopt;
  const auto digits = path.substr(prefix.size());
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
  return value;
}

// Builds a minimal HTML page whose title is used both as the <title> and as the <h1>.
std::string page(std::string_view title, std::string_view text) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + std::string(title) +
         "</title></head>\n<body><h1>" + std::string(title) + "</h1><p>" + std::string(text) + "</p></body></html>\n";
}

// Gives a compact JSON object, for example {"error":"Not Found"}.
std::string error_body(std::string_view message) {
  return nlohmann::json{{"error", message}}.dump();
}

}  // namespace

// Scans every header with a case-insensitive name match and returns the first value when a name
// repeats.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (same_text_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

// For version 3 this gives a two-key JSON document with "version": 3 and a fixed updated_at.
std::string default_manifest_text(unsigned version) {
  return "{\n  \"version\": " + std::to_string(version) + ",\n  \"updated_at\": \"2025-01-15T12:00:00.000Z\"\n}\n";
}

// State is shared by the server's worker threads and the caller's thread. The mutex guards
// stopping, answers and requests, while settings, catalogue_rows and port are written before the
// server starts taking requests.
struct MakerSite::State {
  MakerSiteSettings settings;
  nlohmann::json catalogue_rows;
  httplib::Server server;
  std::thread thread;
  // Set by the listener thread once listen_after_bind returns, so that start() can stop waiting
  // when listening failed instead of spinning forever.
  std::atomic<bool> listening_ended = false;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable stopping_signal;
  bool stopping = false;
  std::map<std::string, CannedAnswer> answers;
  std::vector<RecordedRequest> requests;

  [[nodiscard]] std::string host() const { return settings.address == LoopbackAddress::ipv6 ? "::1" : "127.0.0.1"; }

  [[nodiscard]] std::string base_url() const {
    const auto authority = settings.address == LoopbackAddress::ipv6 ? "[" + host() + "]" : host();
    return "http://" + authority + ":" + std::to_string(port);
  }

  // The port bound, or -1 when the address or the port cannot be had.
  int bind(int wanted_port) {
    // Port 0 lets the system choose, and bind_to_any_port returns the chosen port. Callers treat
    // any result of 0 or less as failure.
    if (wanted_port == 0) return server.bind_to_any_port(host());
    return server.bind_to_port(host(), wanted_port) ? wanted_port : -1;
  }

  // Waits for the delay, or less when the site is being stopped.
  void pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex);
    // With the predicate, a stop() before or during the wait ends it at once, so a long canned or
    // test delay never holds up shutdown.
    stopping_signal.wait_for(lock, delay, [this] { return stopping; });
  }

  // Every request is recorded, even one that later gets 405 or 404. Headers are copied before
  // taking the lock, and the canned answer is returned as a copy so it stays valid if answer()
  // replaces it meanwhile.
  std::optional<CannedAnswer> record(const httplib::Request& request) {
    RecordedRequest recorded{request.method, request.path, {}, request.body};
    for (const auto& [name, value] : request.headers) recorded.headers.emplace_back(name, value);
    std::lock_guard lock(mutex);
    requests.push_back(std::move(recorded));
    const auto found = answers.find(request.path);
    if (found == answers.end()) return std::nullopt;
    return found->second;
  }

  void handle(const httplib::Request& request, httplib::Response& response) {
    // Set first so that it is on every answer, canned ones included.
    response.set_header("Access-Control-Allow-Origin", "*");
    if (auto canned = record(request)) {
      pause(canned->delay);
      // A canned answer with status 0 only adds its delay, then the request falls through to the
      // normal routes below.
      if (canned->status != 0) {
        if (!canned->location.empty()) response.set_header("Location", canned->location);
        response.status = canned->status;
        response.set_content(canned->body, canned->content_type.c_str());
        return;
      }
    }
    // Any path answers OPTIONS with 204 unless a canned answer with a status is set for it.
    if (request.method == "OPTIONS") {
      response.status = 204;
      response.set_header("Access-Control-Allow-Methods", "GET, HEAD, POST, OPTIONS");
      response.set_header("Access-Control-Allow-Headers", "*");
      return;
    }
    if (request.path.rfind(test_prefix, 0) == 0) {
      answer_test_route(request, response);
      return;
    }
    if (request.path == "/api/rebuild-assistant") {
      answer_rebuild_assistant(request, response);
      return;
    }
    // The lambda gives 405 to anything but GET or HEAD on the document paths below, and 200 with
    // the text otherwise.
    const bool reads = request.method == "GET" || request.method == "HEAD";
    const auto document = [&](std::string text, const char* type) {
      if (!reads) {
        response.status = 405;
        response.set_content(error_body("Method Not Allowed"), "application/json");
        return;
      }
      response.status = 200;
      response.set_content(text, type);
    };
    if (request.path == "/vendor_aliases_manifest.json") return document(settings.manifest, "application/json");
    if (request.path == "/vendor_aliases.json") return document(settings.catalogue, "application/json");
    if (request.path == "/version.json") {
      // no-store keeps clients from caching the version, so a changed app_version is seen on the
      // next check.
      response.set_header("Cache-Control", "no-store");
      const nlohmann::ordered_json version{{"version", settings.app_version},
                                           {"notes", "Served by the local stand-in of the Rackward site."},
                                           {"download_url", base_url() + "/"}};
      return document(version.dump(2) + "\n", "application/json");
    }
    if (request.path == "/")
      return document(page("Rackward", "Your plug-in library, ready for a new computer."), "text/html");
    if (request.path == "/reset-password" || request.path == "/reset-password.js") {
      // The page's address holds a credential: nothing else may run on it, nothing keeps it.
      response.set_header("Content-Security-Policy", std::string(reset_password_policy));
      response.set_header("Referrer-Policy", "no-referrer");
      response.set_header("Cache-Control", "no-store");
      return request.path == "/reset-password"
                 ? document(std::string(reset_password_page()), "text/html; charset=utf-8")
                 : document(std::string(reset_password_script()), "text/javascript; charset=utf-8");
    }
    if (request.path == "/terms") return document(page("Terms of use", "Rackward is provided as is."), "text/html");
    if (request.path == "/privacy") {
      return document(page("Privacy", "Your library stays on your computer unless you sign in to sync it."),
                      "text/html");
    }
    // Every other path and method ends here.
    response.status = 404;
    response.set_content(error_body("Not Found"), "application/json");
  }

  void answer_rebuild_assistant(const httplib::Request& request, httplib::Response& response) {
    // The checks run in order: method, then key, then body. A GET with no key gets 405, and a POST
    // with a bad key gets 401 even when its body is invalid.
    if (request.method != "POST") {
      response.status = 405;
      response.set_content(error_body("Method Not Allowed"), "application/json");
      return;
    }
    if (!request.has_header("x-rackward-key") ||
        !key_matches(request.get_header_value("x-rackward-key"), settings.access_key)) {
      response.status = 401;
      response.set_content(error_body("A valid x-rackward-key header is required."), "application/json");
      return;
    }
    // Parsing without exceptions turns invalid JSON into a discarded value. Only an object passes,
    // so arrays, numbers and broken text all get 400.
    const auto question = nlohmann::json::parse(request.body, nullptr, false);
    if (!question.is_object()) {
      response.status = 400;
      response.set_content(error_body("The request body must be a JSON object."), "application/json");
      return;
    }
    response.status = 200;
    // catalogue_rows was parsed once in the constructor and is reused for each plan.
    response.set_content(compose_rebuild_plan(catalogue_rows, question).dump(), "application/json");
  }

  void answer_test_route(const httplib::Request& request, httplib::Response& response) {
    const std::string_view path = request.path;
    if (const auto status = number_after(path, "/stand-in/status/")) {
      response.status = *status;
      response.set_content("status " + std::to_string(*status), "text/plain");
    } else if (const auto hops = number_after(path, "/stand-in/redirect/")) {
      if (*hops == 0) {
        response.status = 200;
        response.set_content("arrived", "text/plain");
      } else {
        response.set_redirect(base_url() + "/stand-in/redirect/" + std::to_string(*hops - 1), 302);
      }
    } else if (path == "/stand-in/endless") {
      // A body that never ends, for the clients' size limits: it stops only when the client hangs up.
      response.status = 200;
      response.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
        // Each chunk is an opening bracket followed by spaces, 64 KiB in all, so the JSON never
        // completes. The provider continues while sink.write succeeds.
        static const std::string chunk = "[" + std::string(64 * 1024 - 1, ' ');
        return sink.write(chunk.data(), chunk.size());
      });
    } else if (path == "/stand-in/head-refused") {
      // Lets clients check that they retry with GET when HEAD is refused.
      response.status = request.method == "HEAD" ? 405 : 200;
      response.set_content(request.method == "HEAD" ? "" : "reachable by GET", "text/plain");
    } else if (const auto milliseconds = number_after(path, "/stand-in/delay/")) {
      // The wait goes through pause, so stop() cuts it short.
      pause(std::chrono::milliseconds(*milliseconds));
      response.status = 200;
      response.set_content("late", "text/plain");
    } else {
      response.status = 404;
      response.set_content(error_body("Not Found"), "application/json");
    }
  }
};

MakerSite::MakerSite(MakerSiteSettings settings) : state_(std::make_unique<State>()) {
  state_->settings = std::move(settings);
  // Parsed without exceptions, so an invalid catalogue leaves a discarded value rather than
  // failing construction.
  state_->catalogue_rows = nlohmann::json::parse(state_->settings.catalogue, nullptr, false);
  auto* state = state_.get();
  // The handler holds a raw State pointer. This holds up because the server lives inside State and
  // is stopped and joined in stop() before State is destroyed.
  const auto handler = [state](const httplib::Request& request, httplib::Response& response) {
    state->handle(request, response);
  };
  state_->server.Get(".*", handler);
  state_->server.Post(".*", handler);
  state_->server.Put(".*", handler);
  state_->server.Delete(".*", handler);
  state_->server.Options(".*", handler);
  if (state_->settings.log_requests) {
    state_->server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
      std::cerr << "maker-site: " << request.method << " " << request.path << " -> " << response.status << std::endl;
    });
  }
}

MakerSite::~MakerSite() {
  stop();
}

// Runs the listener on its own thread. Gives none when binding fails or the listener ends before
// it is running.
std::optional<int> MakerSite::start(int port) {
  const int bound = state_->bind(port);
  if (bound <= 0) return std::nullopt;
  state_->port = bound;
  state_->thread = std::thread([state = state_.get()] {
    state->server.listen_after_bind();
    state->listening_ended = true;
  });
  // A stop() that came before the server listens would be lost, so the site is only handed over
  // once it listens.
  while (!state_->server.is_running() && !state_->listening_ended)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop also ends when listening ended without running, and that case is a failure.
  if (!state_->server.is_running()) return std::nullopt;
  return bound;
}

// Blocks the calling thread. on_listening gets the bound port after binding and before listening,
// so a caller that asked for port 0 learns the real port.
bool MakerSite::serve(int port, const std::function<void(int)>& on_listening) {
  const int bound = state_->bind(port);
  if (bound <= 0) return false;
  state_->port = bound;
  on_listening(bound);
  return state_->server.listen_after_bind();
}

// The flag is set under the lock before notify_all, so every pause sees it. Only then is the
// server stopped and its thread joined.
void MakerSite::stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopping_signal.notify_all();
  state_->server.stop();
  if (state_->thread.joinable()) state_->thread.join();
}

std::string MakerSite::base_url() const {
  return state_->base_url();
}

// Replaces any earlier answer for the same path. Matching is on the exact request path, without
// its query.
void MakerSite::answer(const std::string& path, CannedAnswer answer) {
  std::lock_guard lock(state_->mutex);
  state_->answers[path] = std::move(answer);
}

void MakerSite::clear_answers() {
  std::lock_guard lock(state_->mutex);
  state_->answers.clear();
}

// Returns a snapshot copied under the lock, so later requests do not change it.
std::vector<RecordedRequest> MakerSite::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

// Keeps only requests whose path equals the given one exactly, in the order they arrived.
std::vector<RecordedRequest> MakerSite::requests_for(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  std::vector<RecordedRequest> found;
  std::copy_if(state_->requests.begin(), state_->requests.end(), std::back_inserter(found),
               [&path](const RecordedRequest& request) { return request.path == path; });
  return found;
}

void MakerSite::clear_requests() {
  std::lock_guard lock(state_->mutex);
  state_->requests.clear();
}

}  // namespace rackward::maker_site
