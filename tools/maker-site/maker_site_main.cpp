// rackward-maker-site: runs the stand-in for the maker's web site on 127.0.0.1 and prints the port
// it listens on as the first line of standard output.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "maker_site.hpp"
#include "vendors/vendor_catalogue.hpp"

namespace {

constexpr const char* usage =
    "usage: rackward-maker-site [--help] [--port N] [--catalogue FILE] [--manifest FILE] [--catalogue-version N]\n"
    "                           [--app-version V] [--answer PATH STATUS BODY_FILE] [--delay PATH MS] [--quiet]\n"
    "The rebuild assistant's access key is read from the environment variable RACKWARD_ASSISTANT_KEY.\n"
    "--answer makes PATH answer STATUS with the file's content, whatever the method; --delay holds\n"
    "the answer of PATH back for MS milliseconds. Port 0 (the default) picks a free port.\n"
    "Test links: /stand-in/status/N answers status N, /stand-in/redirect/N redirects N times,\n"
    "/stand-in/head-refused answers HEAD with 405 and GET with 200, /stand-in/delay/MS answers late,\n"
    "/stand-in/endless sends a body without end.\n";

std::optional<std::string> whole_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::optional<int> whole_number(const std::string& text) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used != text.size() || value < 0) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int refuse(const std::string& message) {
  std::cerr << "rackward-maker-site: " << message << "\n" << usage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using rackward::maker_site::CannedAnswer;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  rackward::maker_site::MakerSiteSettings settings;
  settings.catalogue = std::string(rackward::compiled_in_vendor_catalogue());
  settings.log_requests = true;
  int port = 0;
  unsigned catalogue_version = 1;
  std::optional<std::string> manifest;
  std::map<std::string, CannedAnswer> answers;

  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const auto& option = arguments[index];
    const auto remaining = arguments.size() - index - 1;
    const auto needs = [&](std::size_t count) { return remaining >= count; };
    if (option == "--help") {
      std::cout << usage;
      return 0;
    }
    if (option == "--quiet") {
      settings.log_requests = false;
    } else if (option == "--port" && needs(1)) {
      const auto value = whole_number(arguments[++index]);
      if (!value || *value > 65535) return refuse("--port takes a number from 0 to 65535");
      port = *value;
    } else if ((option == "--catalogue" || option == "--manifest") && needs(1)) {
      const auto text = whole_file(arguments[++index]);
      if (!text) return refuse("cannot read " + arguments[index]);
      (option == "--catalogue" ? settings.catalogue : manifest) = *text;
    } else if (option == "--catalogue-version" && needs(1)) {
      const auto value = whole_number(arguments[++index]);
      if (!value) return refuse("--catalogue-version takes a whole number");
      catalogue_version = static_cast<unsigned>(*value);
    } else if (option == "--app-version" && needs(1)) {
      settings.app_version = arguments[++index];
    } else if (option == "--answer" && needs(3)) {
      const auto& path = arguments[index + 1];
      const auto status = whole_number(arguments[index + 2]);
      const auto body = whole_file(arguments[index + 3]);
      index += 3;
      if (!status || *status < 100 || *status > 999) return refuse("--answer takes a status from 100 to 999");
      if (!body) return refuse("cannot read " + arguments[index]);
      answers[path].status = *status;
      answers[path].body = *body;
    } else if (option == "--delay" && needs(2)) {
      const auto& path = arguments[index + 1];
      const auto milliseconds = whole_number(arguments[index + 2]);
      index += 2;
      if (!milliseconds) return refuse("--delay takes a number of milliseconds");
      if (!answers.contains(path)) answers[path].status = 0;
      answers[path].delay = std::chrono::milliseconds(*milliseconds);
    } else {
      return refuse("unknown or incomplete option " + option);
    }
  }
  const char* key = std::getenv("RACKWARD_ASSISTANT_KEY");
  if (key == nullptr || *key == '\0') return refuse("RACKWARD_ASSISTANT_KEY is not set");
  settings.access_key = key;
  settings.manifest = manifest.value_or(rackward::maker_site::default_manifest_text(catalogue_version));

  rackward::maker_site::MakerSite site(std::move(settings));
  for (auto& [path, answer] : answers) site.answer(path, std::move(answer));
  const bool served = site.serve(port, [](int bound) { std::cout << bound << std::endl; });
  if (!served) {
    std::cerr << "rackward-maker-site: cannot listen on 127.0.0.1 port " << port << std::endl;
    return 1;
  }
  return 0;
}
