// The HTTP client over libcurl. Redirects are followed here rather than inside libcurl so that a header
// holding a secret never travels to a site other than the one it was meant for.
#include "common/curl_http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

using Clock = std::chrono::steady_clock;

struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, CurlListDeleter>;

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// What one request-response exchange on the wire (one hop of a redirect chain) gathered.
struct Exchange {
  CURL* curl = nullptr;
  ResponseBody response_body = ResponseBody::read;
  std::string body;
  std::size_t body_limit = http_default_body_limit;
  bool final_headers_received = false;
  bool stopped_on_purpose = false;
  bool body_too_large = false;
};

long current_status(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::size_t receive_header(char* data, std::size_t size, std::size_t count, void* user_data) {
  auto& exchange = *static_cast<Exchange*>(user_data);
  const std::string_view line(data, size * count);
  // The blank line closes a header block; interim 1xx answers are followed by another one.
  if ((line == "\r\n" || line == "\n") && current_status(exchange.curl) >= 200) {
    exchange.final_headers_received = true;
  }
  return size * count;
}

std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* user_data) {
  auto& exchange = *static_cast<Exchange*>(user_data);
  const auto length = size * count;
  if (exchange.response_body == ResponseBody::skip) {
    if (is_redirect_status(current_status(exchange.curl))) return length;
    exchange.stopped_on_purpose = true;
    return 0;
  }
  if (length > exchange.body_limit - exchange.body.size()) {
    exchange.body_too_large = true;
    return 0;
  }
  exchange.body.append(data, length);
  return length;
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned int flags) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

// scheme://host:port, or none when the address cannot be read.
std::optional<std::string> origin_of(const std::string& address) {
  std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return std::nullopt;
  const auto scheme = url_part(url.get(), CURLUPART_SCHEME, 0);
  const auto host = url_part(url.get(), CURLUPART_HOST, 0);
  const auto port = url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  return to_ascii_lower(*scheme) + "://" + to_ascii_lower(*host) + ":" + *port;
}

// Loopback addresses never go through a proxy named in the environment: the stand-in site of
// development and tests runs there.
bool is_loopback(const std::string& address) {
  std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return false;
  const auto host = url_part(url.get(), CURLUPART_HOST, 0);
  if (!host) return false;
  const auto name = to_ascii_lower(*host);
  const bool ipv4_literal = name.find_first_not_of("0123456789.") == std::string::npos;
  return name == "localhost" || name == "[::1]" || (ipv4_literal && name.starts_with("127."));
}

HeaderList header_list(const std::vector<HttpHeader>& headers, bool same_origin) {
  curl_slist* list = nullptr;
  for (const auto& header : headers) {
    if (header.scope == HeaderScope::first_origin_only && !same_origin) continue;
    // libcurl reads "Name:" as "remove this header"; "Name;" sends it with an empty value.
    const auto line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    auto* extended = curl_slist_append(list, line.c_str());
    if (extended == nullptr) break;
    list = extended;
  }
  return HeaderList(list);
}

std::string describe(CURLcode code, const std::array<char, CURL_ERROR_SIZE>& detail) {
  const std::string text(detail.data());
  return text.empty() ? std::string(curl_easy_strerror(code)) : text;
}

std::string size_text(std::size_t bytes) {
  constexpr std::size_t mebibyte = 1U << 20U;
  if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

struct CurlHandleDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient(HttpClientSettings settings, CURL* curl) : settings_(std::move(settings)), curl_(curl) {}
  Outcome<HttpResponse> send(const HttpRequest& request) override;

 private:
  HttpClientSettings settings_;
  std::unique_ptr<CURL, CurlHandleDeleter> curl_;
};

}  // namespace

Outcome<HttpResponse> CurlHttpClient::send(const HttpRequest& request) {
  CURL* curl = curl_.get();
  const auto deadline = Clock::now() + settings_.time_limit;
  const auto first_origin = origin_of(request.url);
  auto method = request.method;
  auto url = request.url;
  auto body = request.body;

  for (int redirects = 0;; ++redirects) {
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0) {
      return Outcome<HttpResponse>::failure("Operation timed out after " +
                                            std::to_string(settings_.time_limit.count()) + " milliseconds");
    }
    const auto origin = origin_of(url);
    const auto headers = header_list(request.headers, first_origin && origin == first_origin);
    std::array<char, CURL_ERROR_SIZE> detail{};
    Exchange exchange;
    exchange.curl = curl;
    exchange.response_body = request.response_body;
    exchange.body_limit = request.body_limit;

    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (is_loopback(url)) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail.data());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, receive_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    switch (method) {
      case HttpMethod::get:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
      case HttpMethod::head:
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
      case HttpMethod::post:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        break;
    }

    const auto code = curl_easy_perform(curl);
    const auto status = current_status(curl);
    const bool answered = code == CURLE_OK || (code == CURLE_WRITE_ERROR && exchange.stopped_on_purpose);
    if (!answered && !exchange.final_headers_received) {
      return Outcome<HttpResponse>::failure(describe(code, detail));
    }

    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (is_redirect_status(status) && location != nullptr && *location != '\0') {
      if (redirects == http_redirect_limit) {
        return Outcome<HttpResponse>::failure("Maximum (" + std::to_string(http_redirect_limit) +
                                              ") redirects followed");
      }
      url = location;
      const bool becomes_get = (status == 303 && method != HttpMethod::head) ||
                               ((status == 301 || status == 302) && method == HttpMethod::post);
      if (becomes_get) {
        method = HttpMethod::get;
        body.clear();
      }
      continue;
    }

    HttpResponse response;
    response.status = status;
    if (answered) {
      response.body = std::move(exchange.body);
    } else if (exchange.body_too_large) {
      response.body_error = "the answer is larger than " + size_text(request.body_limit);
    } else {
      response.body_error = describe(code, detail);
    }
    return response;
  }
}

Outcome<std::unique_ptr<HttpClient>> make_curl_http_client(HttpClientSettings settings) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    return Outcome<std::unique_ptr<HttpClient>>::failure("libcurl could not start a transfer handle");
  }
  return std::unique_ptr<HttpClient>(std::make_unique<CurlHttpClient>(std::move(settings), curl));
}

}  // namespace rackward
