// Property lists and plug-in bundles for the scanner tests, beside the shared temporary folder
// and files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_contents.hpp"
#include "support/temporary_folder.hpp"

namespace rackward::test_support {

// An XML property list whose top-level dictionary holds the given body (keys and values in XML).
std::string xml_plist(std::string_view dictionary_body);
// The same property list in binary form.
std::string binary_plist(std::string_view dictionary_body);

// A binary property list assembled by hand from its encoded objects, with one-byte references and
// two-byte offsets, so that a test can build shapes no plist writer makes.
std::string assemble_binary_plist(const std::vector<std::string>& objects);
// A dictionary whose CFBundleName holds a chain of arrays, each referring twice to the next: a few
// hundred bytes that expand to 2^levels values.
std::string shared_reference_plist(int levels);

// A bundle folder with Contents/Info.plist holding the given body, in XML or binary form.
enum class PlistForm { xml, binary };
void make_bundle(const std::filesystem::path& bundle, std::string_view dictionary_body, PlistForm form);

}  // namespace rackward::test_support
