// Reads rackward: links strictly: one action, its parameters from the query and the fragment in
// the form the auth server writes them, each checked against the one shape it may have.
#include "main/app_link.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "common/unicode_text.hpp"

namespace rackward {
namespace {

constexpr std::string_view scheme_prefix = "rackward://";
constexpr std::string_view reset_action = "reset-password";
// Counts the query and fragment together, since both fill one map.
constexpr std::size_t most_parameters = 16;
constexpr std::size_t longest_name = 32;

using Parameters = std::map<std::string, std::string, std::less<>>;

// Every reason passed in is fixed text, so no part of the link is echoed.
Failure refused(const std::string& reason) {
  return Failure{"cannot open the link: " + reason};
}

// Allows only printable ASCII without space. A byte of 0x80 or more fails whether char is signed
// (negative, so not above ' ') or unsigned (not below 0x7f).
bool is_link_character(char character) {
  return character > ' ' && character < 0x7f;
}

int hex_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// A parameter's value as a form encodes it: "+" is a space, "%XX" a byte. Only printable ASCII
// may come out.
std::optional<std::string> decoded_value(std::string_view encoded) {
  // Example: "a+b%21" decodes to "a b!".
  std::string value;
  for (std::size_t index = 0; index < encoded.size(); ++index) {
    char character = encoded[index];
    if (character == '+') {
      character = ' ';
    } else if (character == '%') {
      // A "%" needs two more characters. For "%4", index 0 + 2 >= 2, so it is refused.
      if (index + 2 >= encoded.size()) return std::nullopt;
      const int high = hex_value(encoded[index + 1]);
      const int low = hex_value(encoded[index + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      character = static_cast<char>(high * 16 + low);
      index += 2;
    }
    // The check runs after decoding, so "%0A" is refused, and "%25" yields '%' without being
    // decoded again.
    if (character < ' ' || character > '~') return std::nullopt;
    value += character;
  }
  return value;
}

bool is_parameter_name(std::string_view name) {
  return !name.empty() && name.size() <= longest_name &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

// Adds the "name=value" pairs of one part of the link; a name may appear once in the whole link.
Outcome<Nothing> read_parameters(std::string_view part, Parameters& parameters) {
  // An empty part adds nothing. Splitting on '&' means an empty pair, from "a=1&&b=2" or a
  // trailing '&', has no '=' and is refused.
  if (part.empty()) return Nothing{};
  std::size_t start = 0;
  for (;;) {
    const auto end = part.find('&', start);
    const auto pair = part.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) return refused("a parameter has no value");
    const auto name = pair.substr(0, equals);
    // Names are not decoded; with only a-z and '_' allowed, an encoded name fails here.
    if (!is_parameter_name(name)) return refused("a parameter's name is not one a link holds");
    auto value = decoded_value(pair.substr(equals + 1));
    if (!value) return refused("a parameter's value is not plain text");
    // The map is shared with the other part, so a name in both the query and the fragment is a
    // duplicate.
    if (!parameters.emplace(std::string(name), std::move(*value)).second) {
      return refused("a parameter appears twice");
    }
    // The check follows each insertion, so the 17th distinct name fails.
    if (parameters.size() > most_parameters) return refused("the link has too many parameters");
    if (end == std::string_view::npos) return Nothing{};
    start = end + 1;
  }
}

// Non-empty, at most longest bytes, and every byte accepted by allowed.
bool only_of(std::string_view text, std::size_t longest, bool (*allowed)(char)) {
  return !text.empty() && text.size() <= longest && std::all_of(text.begin(), text.end(), allowed);
}

bool is_token_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

bool is_code_character(char c) {
  return is_token_character(c) && c != '.';
}

bool is_error_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_printable(char c) {
  return c >= ' ' && c <= '~';
}

// The map's transparent comparator lets a string_view look up a key without building a string.
const std::string* find(const Parameters& parameters, std::string_view name) {
  const auto found = parameters.find(name);
  return found == parameters.end() ? nullptr : &found->second;
}

Outcome<nlohmann::json> recovery_code(const std::string& code) {
  if (!only_of(code, 128, is_code_character)) return refused("the one-time code is malformed");
  return nlohmann::json{{"action", reset_action}, {"code", code}};
}

Outcome<nlohmann::json> recovery_session(const Parameters& parameters) {
  const auto* access_token = find(parameters, "access_token");
  const auto* refresh_token = find(parameters, "refresh_token");
  const auto* type = find(parameters, "type");
  if (access_token == nullptr || refresh_token == nullptr) return refused("the link's session is incomplete");
  // type must be exactly "recovery"; unlike token_type, case matters.
  if (type == nullptr || *type != "recovery") return refused("the link's session is not a password recovery");
  if (!only_of(*access_token, 4096, is_token_character) || !only_of(*refresh_token, 512, is_token_character)) {
    return refused("the link's session is malformed");
  }
  nlohmann::json session{{"access_token", *access_token}, {"refresh_token", *refresh_token}, {"token_type", "bearer"}};
  // A given token_type must be bearer in any case. The output always says "bearer".
  if (const auto* token_type = find(parameters, "token_type");
      token_type != nullptr && !equals_ignoring_ascii_case(*token_type, "bearer")) {
    return refused("the link's session is malformed");
  }
  for (const char* name : {"expires_in", "expires_at"}) {
    if (const auto* number = find(parameters, name)) {
      // At most 12 digits keeps std::stoll far below its 19-digit range, so it cannot overflow.
      if (!only_of(*number, 12, is_digit)) return refused("the link's session is malformed");
      session[name] = std::stoll(*number);
    }
  }
  return nlohmann::json{{"action", reset_action}, {"session", std::move(session)}};
}

Outcome<nlohmann::json> recovery_failure(const Parameters& parameters) {
  // It is called only after "error" was found, so the dereference has a value.
  const auto& error = *find(parameters, "error");
  const auto* code = find(parameters, "error_code");
  const auto* description = find(parameters, "error_description");
  if (!only_of(error, 64, is_error_name_character) ||
      (code != nullptr && !only_of(*code, 64, is_error_name_character)) ||
      (description != nullptr && description->size() > 512) ||
      (description != nullptr && !std::all_of(description->begin(), description->end(), is_printable))) {
    return refused("the link's error is malformed");
  }
  // A missing code repeats the error name, and a missing description becomes empty text.
  return nlohmann::json{{"action", reset_action},
                        {"failure",
                         {{"error", error},
                          {"code", code != nullptr ? *code : error},
                          {"description", description != nullptr ? *description : ""}}}};
}

}  // namespace

// Checks only "rackward:" ignoring case, without "//". Text that read_app_link later refuses still
// counts as a link here.
bool is_app_link(std::string_view text) {
  constexpr std::string_view scheme = "rackward:";
  return text.size() >= scheme.size() && equals_ignoring_ascii_case(text.substr(0, scheme.size()), scheme);
}

Outcome<nlohmann::json> read_app_link(std::string_view link) {
  if (link.size() > app_link_size_limit) {
    return refused("it is longer than " + std::to_string(app_link_size_limit) + " bytes");
  }
  if (!std::all_of(link.begin(), link.end(), is_link_character)) {
    return refused("it holds characters that a link cannot hold");
  }
  if (link.size() < scheme_prefix.size() ||
      !equals_ignoring_ascii_case(link.substr(0, scheme_prefix.size()), scheme_prefix)) {
    return refused("it is not a rackward:// link");
  }
  auto rest = link.substr(scheme_prefix.size());
  const auto authority_end = rest.find_first_of("/?#");
  const auto action = rest.substr(0, authority_end);
  if (!equals_ignoring_ascii_case(action, reset_action)) return refused("it asks for nothing this version does");
  rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
  // The path is empty or "/", as browsers may write it.
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // After one optional '/', only a query or a fragment may follow. "/x" is refused.
  if (!rest.empty() && rest.front() != '?' && rest.front() != '#')
    return refused("it asks for nothing this version does");

  const auto hash = rest.find('#');
  // The query keeps its leading '?', which is dropped below. A rest starting with '#' leaves the
  // query empty.
  const auto query = rest.substr(0, hash);
  const auto fragment = hash == std::string_view::npos ? std::string_view{} : rest.substr(hash + 1);
  Parameters parameters;
  for (const auto part : {query.empty() ? query : query.substr(1), fragment}) {
    auto read = read_parameters(part, parameters);
    if (!read.ok()) return Failure{read.error()};
  }

  const bool has_code = find(parameters, "code") != nullptr;
  const bool has_session = find(parameters, "access_token") != nullptr || find(parameters, "refresh_token") != nullptr;
  const bool has_error = find(parameters, "error") != nullptr;
  // The three flags add up as integers, so a link may carry only one kind of result. Either token
  // alone counts as a session, and recovery_session then demands both.
  if (has_code + has_session + has_error > 1) return refused("the link carries more than one recovery result");
  if (has_code) return recovery_code(*find(parameters, "code"));
  if (has_session) return recovery_session(parameters);
  if (has_error) return recovery_failure(parameters);
  return refused("the link carries no recovery result");
}

}  // namespace rackward
