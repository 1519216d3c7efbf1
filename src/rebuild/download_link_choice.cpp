// The reachability checks share the command's client, so they carry its user agent and time
// limit but never the assistant's access key.
#include "rebuild/download_link_choice.hpp"

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

bool answered_within(const Outcome<HttpResponse>& response) {
  return response.ok() && response.value().status >= 200 && response.value().status <= 399;
}

}  // namespace

bool url_appears_reachable(HttpClient& client, std::string_view link) {
  const auto address = trim_whitespace(link);
  if (!address.starts_with("https://") && !address.starts_with("http://")) return false;
  HttpRequest request;
  request.method = HttpMethod::head;
  request.url = std::string(address);
  if (answered_within(client.send(request))) return true;
  // Some servers refuse HEAD (403, 405) yet serve the page; only the status of a GET settles it.
  request.method = HttpMethod::get;
  request.response_body = ResponseBody::skip;
  return answered_within(client.send(request));
}

std::string returned_download_link(const nlohmann::ordered_json& plan) {
  if (!plan.is_object()) return {};
  if (const auto link = plan.find("downloadUrl"); link != plan.end()) {
    return link->is_string() ? std::string(trim_whitespace(link->get_ref<const std::string&>())) : std::string();
  }
  if (const auto link = plan.find("download_url"); link != plan.end() && link->is_string()) {
    return std::string(trim_whitespace(link->get_ref<const std::string&>()));
  }
  return {};
}

DownloadLinkChoice choose_download_link(HttpClient& client, const nlohmann::ordered_json& plan,
                                        std::string_view saved_url, std::string_view search_link) {
  const auto returned = returned_download_link(plan);
  const std::string saved(trim_whitespace(saved_url));
  if (!returned.empty() && url_appears_reachable(client, returned)) return {returned, "true", {}};

  // The same link is not asked twice: a saved link equal to a returned one has already failed.
  const bool saved_answers = !saved.empty() && saved != returned && url_appears_reachable(client, saved);
  const auto replaced_by = [&returned](const std::string& link) {
    return returned.empty() ? std::vector<LinkReplacement>{} : std::vector<LinkReplacement>{{returned, link}};
  };
  if (saved_answers) return {saved, "saved_vendor_link", replaced_by(saved)};
  const std::string search(search_link);
  return {search, "fallback_search", replaced_by(search)};
}

}  // namespace rackward
