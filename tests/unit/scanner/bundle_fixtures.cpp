// Fixture trees of plug-in bundles.
#include "bundle_fixtures.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace rackward::test_support {

std::string xml_plist(std::string_view dictionary_body) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n<dict>\n") +
         std::string(dictionary_body) + "\n</dict>\n</plist>\n";
}

std::string binary_plist(std::string_view dictionary_body) {
  const auto xml = xml_plist(dictionary_body);
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
  if (root == nullptr) throw std::runtime_error("fixture plist is not valid XML: " + xml);
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  plist_free(root);
  std::string binary(bytes, length);
  plist_to_bin_free(bytes);
  return binary;
}

std::string assemble_binary_plist(const std::vector<std::string>& objects) {
  std::string bytes = "bplist00";
  std::vector<std::size_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(bytes.size());
    bytes += object;
  }
  const auto table = bytes.size();
  for (const auto offset : offsets) {
    bytes += static_cast<char>(offset >> 8U);
    bytes += static_cast<char>(offset & 0xFFU);
  }
  const auto big_endian = [&bytes](std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFFU);
  };
  bytes += std::string(6, '\0');
  bytes += '\x02';  // offset width
  bytes += '\x01';  // reference width
  big_endian(objects.size());
  big_endian(0);  // the top object
  big_endian(table);
  return bytes;
}

std::string shared_reference_plist(int levels) {
  std::vector<std::string> objects{"\xD1\x01\x02",
                                   "\x5C"
                                   "CFBundleName"};
  for (int level = 0; level < levels; ++level) {
    const auto next = static_cast<char>(3 + level);
    objects.push_back(std::string("\xA2") + next + next);
  }
  objects.emplace_back("\x51x");
  return assemble_binary_plist(objects);
}

void make_bundle(const std::filesystem::path& bundle, std::string_view dictionary_body, PlistForm form) {
  write_file(bundle / "Contents" / "Info.plist",
             form == PlistForm::xml ? xml_plist(dictionary_body) : binary_plist(dictionary_body));
}

}  // namespace rackward::test_support
