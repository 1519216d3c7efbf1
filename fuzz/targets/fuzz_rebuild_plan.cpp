// Fuzz target: the Rebuild Assistant's answer body, through the reading of its download link, the
// cleaning of its texts and the serialisation that carries the plan to the page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/unicode_text.hpp"
#include "rebuild/download_link_choice.hpp"
#include "rebuild/rebuild_assistant.hpp"
#include "rebuild/rebuild_text_cleaning.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = rackward::text_from_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  auto parsed = rackward::parse_rebuild_plan(text);
  if (!parsed.ok()) return 0;
  auto plan = std::move(parsed).value();
  const auto returned = rackward::returned_download_link(plan);
  // As when the returned link does not answer and the saved one stands in for it.
  const std::string saved = "https://vendor.example/downloads";
  const std::vector<rackward::LinkReplacement> replacements =
      returned.empty() ? std::vector<rackward::LinkReplacement>{}
                       : std::vector<rackward::LinkReplacement>{{returned, saved}};
  rackward::set_json_string_field(plan, "downloadUrl", saved);
  rackward::set_json_string_field(plan, "urlVerified", "saved_vendor_link");
  rackward::sanitize_rebuild_plan_text(plan, replacements);
  static_cast<void>(plan.dump());
  return 0;
}
