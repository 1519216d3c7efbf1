// The shape checks of both property-list forms. The binary walk keeps its own stack, so its own
// depth is never a risk; the XML check counts element nesting in one pass.
#include "scanner/plist_bounds.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace rackward {
namespace {

constexpr std::string_view binary_magic = "bplist00";
constexpr std::size_t trailer_size = 32;

// Reads big-endian unsigned integers at bounds-checked positions.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  [[nodiscard]] std::optional<std::uint64_t> number(std::uint64_t at, std::uint64_t width) const {
    if (width == 0 || width > 8 || at > bytes_.size() || width > bytes_.size() - at) return std::nullopt;
    std::uint64_t value = 0;
    for (std::uint64_t index = 0; index < width; ++index) {
      value = (value << 8U) | static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at + index)]);
    }
    return value;
  }

 private:
  std::string_view bytes_;
};

struct Trailer {
  std::uint64_t offset_width = 0;
  std::uint64_t reference_width = 0;
  std::uint64_t object_count = 0;
  std::uint64_t top_object = 0;
  std::uint64_t offset_table = 0;
};

std::optional<Trailer> read_trailer(std::string_view bytes) {
  if (bytes.size() < binary_magic.size() + trailer_size) return std::nullopt;
  const ByteReader reader(bytes);
  const std::uint64_t start = bytes.size() - trailer_size;
  Trailer trailer;
  trailer.offset_width = *reader.number(start + 6, 1);
  trailer.reference_width = *reader.number(start + 7, 1);
  trailer.object_count = *reader.number(start + 8, 8);
  trailer.top_object = *reader.number(start + 16, 8);
  trailer.offset_table = *reader.number(start + 24, 8);
  if (trailer.offset_width < 1 || trailer.offset_width > 8) return std::nullopt;
  if (trailer.reference_width < 1 || trailer.reference_width > 8) return std::nullopt;
  if (trailer.object_count == 0 || trailer.top_object >= trailer.object_count) return std::nullopt;
  if (trailer.offset_table < binary_magic.size() || trailer.offset_table > start) return std::nullopt;
  if (trailer.object_count > (start - trailer.offset_table) / trailer.offset_width) return std::nullopt;
  return trailer;
}

// One object as the walk needs it: where its references begin and how many there are, or, for a
// value that holds no references, how many payload bytes it expands to.
struct ObjectShape {
  bool is_container = false;
  std::uint64_t references_at = 0;
  std::uint64_t reference_count = 0;
  std::uint64_t payload_bytes = 0;
};

class BinaryPlistWalk {
 public:
  BinaryPlistWalk(std::string_view bytes, const Trailer& trailer, const PlistBounds& bounds)
      : reader_(bytes), trailer_(trailer), bounds_(bounds), container_seen_(trailer.object_count, false) {}

  bool run() {
    struct Pending {
      std::uint64_t object;
      std::size_t depth;
    };
    std::vector<Pending> pending{{trailer_.top_object, 1}};
    while (!pending.empty()) {
      const auto [object, depth] = pending.back();
      pending.pop_back();
      if (depth > bounds_.max_depth || ++nodes_ > bounds_.max_nodes) return false;
      const auto shape = shape_of(object);
      if (!shape) return false;
      if (!shape->is_container) {
        expanded_bytes_ += shape->payload_bytes;
        if (expanded_bytes_ > bounds_.max_expanded_bytes) return false;
        continue;
      }
      // A container reached a second time is shared or part of a cycle.
      if (container_seen_[static_cast<std::size_t>(object)]) return false;
      container_seen_[static_cast<std::size_t>(object)] = true;
      for (std::uint64_t index = 0; index < shape->reference_count; ++index) {
        const auto child =
            reader_.number(shape->references_at + index * trailer_.reference_width, trailer_.reference_width);
        if (!child || *child >= trailer_.object_count) return false;
        pending.push_back({*child, depth + 1});
        if (pending.size() > bounds_.max_nodes) return false;
      }
    }
    return true;
  }

 private:
  [[nodiscard]] std::optional<ObjectShape> shape_of(std::uint64_t object) const {
    const auto offset = reader_.number(trailer_.offset_table + object * trailer_.offset_width, trailer_.offset_width);
    if (!offset || *offset < binary_magic.size() || *offset >= trailer_.offset_table) return std::nullopt;
    const auto marker = *reader_.number(*offset, 1);
    const auto kind = marker >> 4U;
    const auto low = marker & 0x0FU;
    std::uint64_t header = 1;
    std::uint64_t count = low;
    const bool counted = kind == 0x4 || kind == 0x5 || kind == 0x6 || kind == 0x7 || kind == 0xA || kind == 0xB ||
                         kind == 0xC || kind == 0xD;
    if (counted && low == 0x0F) {
      // The count follows as an integer object of 1, 2, 4 or 8 bytes.
      const auto count_marker = reader_.number(*offset + 1, 1);
      if (!count_marker || (*count_marker >> 4U) != 0x1) return std::nullopt;
      const std::uint64_t width = 1ULL << (*count_marker & 0x0FU);
      const auto value = reader_.number(*offset + 2, width);
      if (!value) return std::nullopt;
      header = 2 + width;
      count = *value;
    }
    ObjectShape shape;
    const std::uint64_t available = trailer_.offset_table - *offset;
    if (kind == 0xA || kind == 0xB || kind == 0xC || kind == 0xD) {
      const std::uint64_t per_entry = kind == 0xD ? 2 : 1;
      if (header > available || count > (available - header) / trailer_.reference_width / per_entry) {
        return std::nullopt;
      }
      shape.is_container = true;
      shape.references_at = *offset + header;
      shape.reference_count = count * per_entry;
      return shape;
    }
    switch (kind) {
      case 0x1:
      case 0x2:
        shape.payload_bytes = low > 3 ? 16 : 1ULL << low;
        break;
      case 0x3:
        shape.payload_bytes = 8;
        break;
      case 0x4:
      case 0x5:
      case 0x7:
        shape.payload_bytes = count;
        break;
      case 0x6:
        shape.payload_bytes = count > UINT64_MAX / 2 ? UINT64_MAX : count * 2;
        break;
      case 0x8:
        shape.payload_bytes = low + 1;
        break;
      default:
        break;
    }
    // A payload that claims more than the file holds is refused here rather than trusted further on.
    if (shape.payload_bytes > available) return std::nullopt;
    return shape;
  }

  ByteReader reader_;
  const Trailer& trailer_;
  const PlistBounds& bounds_;
  std::vector<bool> container_seen_;
  std::size_t nodes_ = 0;
  std::uint64_t expanded_bytes_ = 0;
};

bool binary_plist_is_within_bounds(std::string_view bytes, const PlistBounds& bounds) {
  const auto trailer = read_trailer(bytes);
  if (!trailer) return false;
  return BinaryPlistWalk(bytes, *trailer, bounds).run();
}

// The end of a markup construct that starts at position, or none when it is not closed.
std::optional<std::size_t> end_of(std::string_view text, std::size_t position, std::string_view closing) {
  const auto found = text.find(closing, position);
  if (found == std::string_view::npos) return std::nullopt;
  return found + closing.size();
}

bool xml_plist_is_within_bounds(std::string_view text, const PlistBounds& bounds) {
  std::size_t depth = 0;
  std::size_t position = 0;
  while ((position = text.find('<', position)) != std::string_view::npos) {
    const auto rest = text.substr(position);
    std::optional<std::size_t> next;
    if (rest.starts_with("<!--")) {
      next = end_of(text, position + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      next = end_of(text, position + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      next = end_of(text, position + 2, "?>");
    } else {
      next = end_of(text, position + 1, ">");
      if (next) {
        const auto tag = text.substr(position + 1, *next - position - 2);
        const bool closing = tag.starts_with('/');
        const bool empty = tag.ends_with('/');
        if (!closing && !empty && !tag.starts_with('!')) {
          if (++depth > bounds.max_depth) return false;
        } else if (closing && depth > 0) {
          --depth;
        }
      }
    }
    // A valid list closes every construct it opens.
    if (!next) return false;
    position = *next;
  }
  return true;
}

}  // namespace

bool plist_is_within_bounds(std::string_view bytes, const PlistBounds& bounds) {
  if (bytes.starts_with(binary_magic)) return binary_plist_is_within_bounds(bytes, bounds);
  return xml_plist_is_within_bounds(bytes, bounds);
}

}  // namespace rackward
