// HttpClient: what the backend asks of an HTTP client. One client serves the requests of one
// command call and is dropped with it; nothing of a site is kept between calls. The client itself
// (libcurl) is made by make_curl_http_client, or through platform/network_client.hpp by commands.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.hpp"

namespace rackward {

struct HttpClientSettings {
  std::string user_agent;
  // Bounds each request as a whole, redirects and body included.
  std::chrono::milliseconds time_limit{30'000};
};

enum class HttpMethod { get, head, post };

// Whether the answer's body is read. A reachability check only needs the status, so it stops the
// transfer as soon as the final status has arrived.
enum class ResponseBody { read, skip };

// Headers that carry a secret are only sent to the origin the request was made to; a redirect
// to another site drops them.
enum class HeaderScope { every_site, first_origin_only };

struct HttpHeader {
  std::string name;
  std::string value;
  HeaderScope scope = HeaderScope::every_site;
};

// The largest answer body read unless a request allows more: the site's small documents (the
// manifest, a rebuild plan) are a few kilobytes, and a site that sends without end must not fill
// the memory.
inline constexpr std::size_t http_default_body_limit = 4U << 20U;

struct HttpRequest {
  HttpMethod method = HttpMethod::get;
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  ResponseBody response_body = ResponseBody::read;
  // Reading stops as soon as the body passes this many bytes; the answer then has a body_error.
  std::size_t body_limit = http_default_body_limit;
};

struct HttpResponse {
  long status = 0;  // the status finally received, after redirects
  std::string body;
  // Set when the status arrived but the body could not be read to its end.
  std::optional<std::string> body_error;
};

// Redirects followed before a request gives up.
inline constexpr int http_redirect_limit = 10;

class HttpClient {
 public:
  HttpClient() = default;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  virtual ~HttpClient() = default;

  // A failure means that no answer arrived: the address is invalid, the connection or TLS
  // failed, the time limit passed, or the redirects went on too long.
  virtual Outcome<HttpResponse> send(const HttpRequest& request) = 0;

  Outcome<HttpResponse> get(std::string_view url, std::size_t body_limit = http_default_body_limit);
};

// "404 Not Found", "503 Service Unavailable", or "799 <unknown status code>".
std::string http_status_text(long status);

}  // namespace rackward
