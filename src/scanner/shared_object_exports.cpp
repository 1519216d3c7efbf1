// The ELF reading: the header, the section headers to find the dynamic symbol table, then the
// symbols in chunks against the table's names, read whole. Every size and offset comes from the
// file and is checked before it is used.
#include "scanner/shared_object_exports.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace rackward {
namespace {

constexpr std::uint32_t dynamic_symbol_section = 11;  // SHT_DYNSYM
constexpr std::uint16_t undefined_section = 0;        // SHN_UNDEF
constexpr unsigned global_binding = 1;                // STB_GLOBAL
constexpr unsigned weak_binding = 2;                  // STB_WEAK
constexpr unsigned unique_binding = 10;               // STB_GNU_UNIQUE
constexpr std::size_t symbols_per_chunk = 4096;
constexpr std::string_view elf_magic{
    "\x7f"
    "ELF"};

// Where the fields of the two ELF classes lie.
struct ElfLayout {
  std::size_t header_size;
  std::size_t section_offset_field;      // e_shoff
  std::size_t section_entry_size_field;  // e_shentsize, followed by e_shnum
  std::size_t section_header_size;
  std::size_t section_offset_in_header;  // sh_offset, followed by sh_size
  std::size_t symbol_size;
  std::size_t symbol_info_field;  // st_info, followed by st_other and st_shndx
  std::size_t word_size;          // of addresses and offsets
};

constexpr ElfLayout elf32{52, 32, 46, 40, 16, 16, 12, 4};
constexpr ElfLayout elf64{64, 40, 58, 64, 24, 24, 4, 8};

class FieldReader {
 public:
  FieldReader(std::string_view bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

  [[nodiscard]] std::uint64_t unsigned_at(std::size_t offset, std::size_t size) const {
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < size; ++index) {
      const auto byte = static_cast<unsigned char>(bytes_[offset + (big_endian_ ? index : size - 1 - index)]);
      value = (value << 8U) | byte;
    }
    return value;
  }

 private:
  std::string_view bytes_;
  bool big_endian_;
};

std::optional<std::string> read_bytes(const ByteReader& bytes, std::uint64_t offset, std::uint64_t size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  if (!bytes.read_at(offset, std::span<char>(buffer.data(), buffer.size()))) return std::nullopt;
  return buffer;
}

bool is_entry_point_name(std::string_view names, std::uint64_t offset) {
  if (offset >= names.size()) return false;
  const auto rest = names.substr(static_cast<std::size_t>(offset));
  const auto name = rest.substr(0, rest.find('\0'));
  if (name.size() == rest.size()) return false;  // a name must end inside its table
  return name == "VSTPluginMain" || name == "main";
}

struct SymbolTable {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t names_offset = 0;
  std::uint64_t names_size = 0;
};

}  // namespace

bool TextBytes::read_at(std::uint64_t offset, std::span<char> into) const {
  if (offset > text_.size() || into.size() > text_.size() - offset) return false;
  std::memcpy(into.data(), text_.data() + offset, into.size());
  return true;
}

VstEntryPoint find_vst_entry_point(const ByteReader& bytes, const SharedObjectBounds& bounds) {
  std::array<char, 64> identification{};
  if (!bytes.read_at(0, std::span<char>(identification.data(), 16))) return VstEntryPoint::unknown;
  if (std::string_view(identification.data(), elf_magic.size()) != elf_magic) return VstEntryPoint::unknown;
  const auto elf_class = identification[4];
  const auto byte_order = identification[5];
  if ((elf_class != 1 && elf_class != 2) || (byte_order != 1 && byte_order != 2)) return VstEntryPoint::unknown;
  const auto& layout = elf_class == 1 ? elf32 : elf64;
  if (!bytes.read_at(0, std::span<char>(identification.data(), layout.header_size))) return VstEntryPoint::unknown;
  const FieldReader header({identification.data(), layout.header_size}, byte_order == 2);

  const auto sections_offset = header.unsigned_at(layout.section_offset_field, layout.word_size);
  const auto section_entry_size = header.unsigned_at(layout.section_entry_size_field, 2);
  const auto section_count = header.unsigned_at(layout.section_entry_size_field + 2, 2);
  // No section headers (or the extended numbering that very large files use): nothing to go by.
  if (sections_offset == 0 || section_count == 0 || section_count > bounds.most_sections ||
      section_entry_size != layout.section_header_size) {
    return VstEntryPoint::unknown;
  }
  const auto sections = read_bytes(bytes, sections_offset, section_count * section_entry_size);
  if (!sections) return VstEntryPoint::unknown;
  const FieldReader section_fields(*sections, byte_order == 2);

  const auto section_at = [&](std::uint64_t index) { return static_cast<std::size_t>(index * section_entry_size); };
  std::optional<SymbolTable> table;
  for (std::uint64_t index = 0; index < section_count && !table; ++index) {
    const auto start = section_at(index);
    if (section_fields.unsigned_at(start + 4, 4) != dynamic_symbol_section) continue;
    const auto names_index =
        section_fields.unsigned_at(start + layout.section_offset_in_header + 2 * layout.word_size, 4);
    if (names_index >= section_count) return VstEntryPoint::unknown;
    const auto names_start = section_at(names_index);
    table = SymbolTable{
        section_fields.unsigned_at(start + layout.section_offset_in_header, layout.word_size),
        section_fields.unsigned_at(start + layout.section_offset_in_header + layout.word_size, layout.word_size),
        section_fields.unsigned_at(names_start + layout.section_offset_in_header, layout.word_size),
        section_fields.unsigned_at(names_start + layout.section_offset_in_header + layout.word_size, layout.word_size),
    };
  }
  if (!table) return VstEntryPoint::missing;
  if (table->size > bounds.most_symbol_bytes || table->names_size > bounds.most_name_bytes) {
    return VstEntryPoint::unknown;
  }
  const auto names = read_bytes(bytes, table->names_offset, table->names_size);
  if (!names) return VstEntryPoint::unknown;

  const auto symbol_count = table->size / layout.symbol_size;
  std::string chunk;
  for (std::uint64_t first = 0; first < symbol_count; first += symbols_per_chunk) {
    const auto count = std::min<std::uint64_t>(symbols_per_chunk, symbol_count - first);
    chunk.resize(static_cast<std::size_t>(count * layout.symbol_size));
    if (!bytes.read_at(table->offset + first * layout.symbol_size, std::span<char>(chunk.data(), chunk.size()))) {
      return VstEntryPoint::unknown;
    }
    const FieldReader symbols(chunk, byte_order == 2);
    for (std::uint64_t index = 0; index < count; ++index) {
      const auto start = static_cast<std::size_t>(index * layout.symbol_size);
      const auto binding = symbols.unsigned_at(start + layout.symbol_info_field, 1) >> 4U;
      const auto section = symbols.unsigned_at(start + layout.symbol_info_field + 2, 2);
      if (section == undefined_section ||
          (binding != global_binding && binding != weak_binding && binding != unique_binding)) {
        continue;
      }
      if (is_entry_point_name(*names, symbols.unsigned_at(start, 4))) return VstEntryPoint::exported;
    }
  }
  return VstEntryPoint::missing;
}

}  // namespace rackward
