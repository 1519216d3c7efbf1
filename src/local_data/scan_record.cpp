// Reading a scan record's values with the JSON library's event reader.
#include "local_data/scan_record.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "common/json_depth.hpp"
#include "common/json_fault.hpp"

namespace rackward {
namespace {

// Follows the record's events: depth 1 is the record's own members, depth 2 the plug-in list's
// elements when the member is `plugins`.
class ScanRecordReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // The reader fills the caller's scan as events arrive, so a failed read may leave it partly
  // filled.
  explicit ScanRecordReader(StoredScan& scan) : scan_(scan) {}

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool string(string_t& text) override {
    // Only texts directly in the record are taken, and a text replaces whatever an earlier member
    // of the same name set.
    if (depth_ != 1) return value();
    forget_member();
    if (member_ == "id") scan_.id = text;
    if (member_ == "scannedAt") scan_.scanned_at = text;
    if (member_ == "machineName") scan_.machine_name = text;
    if (member_ == "platform") scan_.platform = text;
    if (member_ == "machineId") scan_.machine_id = text;
    return true;
  }
  bool start_object(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }
  // Keys inside nested values are ignored, so member_ keeps the name of the record member that
  // encloses them.
  bool key(string_t& name) override {
    if (depth_ == 1) member_ = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& fault) override {
    fault_ = "it is not valid JSON: " + json_fault_description(fault);
    return false;
  }

  [[nodiscard]] const std::string& fault() const { return fault_; }
  [[nodiscard]] bool top_is_object() const { return top_is_object_; }

 private:
  // A member of the record that is a scalar: clears what an earlier member of that name set.
  bool value() {
    // A scalar at depth 0 means the whole text is not an object; at depth 2 inside plugins each
    // scalar counts as one plug-in.
    if (depth_ == 0) return refuse("it is not a JSON object");
    if (depth_ == 1) forget_member();
    if (depth_ == 2 && counting_plugins_) ++scan_.plugin_count;
    return true;
  }
  // Only a list under plugins starts counting, and each container directly inside it counts once.
  // With "plugins": [{"a": [1, 2]}, 3], the object at depth 2 counts, the values at depth 4 do
  // not, and 3 counts: two plug-ins.
  bool open(bool list) {
    if (depth_ == 0) {
      if (list) return refuse("it is not a JSON object");
      top_is_object_ = true;
    }
    if (depth_ == 1) {
      forget_member();
      if (list && member_ == "plugins") {
        counting_plugins_ = true;
        scan_.plugin_count = 0;
      }
    }
    if (depth_ == 2 && counting_plugins_) ++scan_.plugin_count;
    // Depth grows before the check, so a document may nest exactly json_depth_limit deep.
    if (++depth_ > json_depth_limit) return refuse(json_depth_fault());
    return true;
  }
  bool close() {
    --depth_;
    // Back at depth 1, the plugins list, if that is what closed, has ended.
    if (depth_ == 1) counting_plugins_ = false;
    return true;
  }
  void forget_member() {
    if (member_ == "id") scan_.id.clear();
    if (member_ == "scannedAt") scan_.scanned_at.clear();
    if (member_ == "machineName") scan_.machine_name.clear();
    if (member_ == "platform") scan_.platform.clear();
    if (member_ == "machineId") scan_.machine_id.clear();
    if (member_ == "plugins") scan_.plugin_count = 0;
  }
  bool refuse(std::string reason) {
    fault_ = std::move(reason);
    return false;
  }

  StoredScan& scan_;
  std::size_t depth_ = 0;
  std::string member_;
  bool counting_plugins_ = false;
  bool top_is_object_ = false;
  std::string fault_;
};

}  // namespace

Outcome<StoredScan> read_scan_record(std::string record) {
  StoredScan scan;
  ScanRecordReader reader(scan);
  // The true argument makes trailing text after the value an error, and the false leaves comments
  // unaccepted.
  const bool read = nlohmann::json::sax_parse(record, &reader, nlohmann::json::input_format_t::json, true, false);
  // A false answer with no fault from the reader still fails, with a generic text.
  if (!read || !reader.fault().empty()) {
    return Outcome<StoredScan>::failure(reader.fault().empty() ? "it is not valid JSON" : reader.fault());
  }
  if (!reader.top_is_object()) return Outcome<StoredScan>::failure("it is not a JSON object");
  if (scan.id.empty()) return Outcome<StoredScan>::failure("it has no text `id`");
  // The text is kept only after the checks pass, and it is moved rather than copied.
  scan.record = std::move(record);
  return scan;
}

}  // namespace rackward
