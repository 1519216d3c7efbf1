// The scan records that the local data tests store, as JSON text in the model's form.
#pragma once

#include <cstddef>
#include <string>

namespace rackward::test_support {

// A scan record's JSON text as the model writes it: its members in the model's order, plug-ins with
// every field, names beyond ASCII.
inline std::string scan_record_text(const std::string& id, std::size_t plugins,
                                    const std::string& machine_name = "Studio") {
  std::string text = R"({"id":")" + id + R"(","machineName":")" + machine_name +
                     R"(","platform":"Linux","scannedAt":")" + id + R"(","updatedAt":")" + id +
                     R"(","deletedAt":null,"plugins":[)";
  for (std::size_t index = 0; index < plugins; ++index) {
    const auto number = std::to_string(index);
    if (index > 0) text += ',';
    text +=
        R"({"name":"Sérum )" + number + R"(","vendor":"Vendor )" + std::to_string(index % 97) +
        R"(","manualVendor":"","originalVendor":"Vendor )" + std::to_string(index % 97) +
        R"(","vendorDomain":"vendor.example","reinstallUrl":"https://vendor.example/download","vendorConfidence":0.92,)"
        R"("vendorSources":["bundle identifier","copyright"],"rawVendor":"Vendor Inc.","machineName":")" +
        machine_name + R"(","platform":"Linux","lastScannedAt":")" + id +
        R"(","versions":["1.2.3"],"formats":["VST3","CLAP"],"paths":["/usr/lib/vst3/Sérum )" + number +
        R"(.vst3","/usr/lib/clap/Sérum )" + number + R"(.clap"]})";
  }
  return text + "]}";
}

}  // namespace rackward::test_support
