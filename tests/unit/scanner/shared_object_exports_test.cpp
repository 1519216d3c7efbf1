// A shared object's VST entry point, read from its dynamic symbols: ELF images made here in both
// classes and byte orders, with the faults a hostile file can carry.
#include "scanner/shared_object_exports.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rackward {
namespace {

enum class ElfClass { bits32, bits64 };
enum class ByteOrder { little, big };

// binding follows ELF's codes as the cases use them: 0 local, 1 global, 2 weak. defined selects
// section index 12 rather than 0, which marks an undefined symbol.
struct ElfSymbol {
  std::string name;
  bool defined = true;
  unsigned binding = 1;  // global
};

// An ELF shared object with a dynamic symbol table and its names, nothing else; the fields that a
// hostile file would lie in can be set apart from what the image holds.
struct ElfShape {
  ElfClass elf_class = ElfClass::bits64;
  ByteOrder order = ByteOrder::little;
  std::vector<ElfSymbol> symbols;
  bool with_symbol_table = true;
  std::uint64_t claimed_symbol_bytes = 0;  // 0: the real size
  std::uint64_t claimed_sections = 0;      // 0: the real count
  // Added to e_shoff, so that a large shift points the section headers past the end of the image.
  std::uint64_t sections_offset_shift = 0;
  std::uint32_t name_offset_shift = 0;  // added to every symbol's name offset
  bool cut_last_name = false;           // the names end without their last terminating zero
};

// Collects an image byte by byte, writing each number in the byte order chosen at construction.
class ImageWriter {
 public:
  explicit ImageWriter(ByteOrder order) : order_(order) {}
  // Writes the low size bytes of value. For example, put(0x0102, 2) gives 02 01 in little-endian
  // order and 01 02 in big-endian order.
  void put(std::uint64_t value, std::size_t size) {
    for (std::size_t index = 0; index < size; ++index) {
      const auto shift = 8 * (order_ == ByteOrder::little ? index : size - 1 - index);
      bytes_ += static_cast<char>((value >> shift) & 0xFFU);
    }
  }
  void put_bytes(std::string_view bytes) { bytes_ += bytes; }
  void pad_to(std::size_t size) { bytes_.resize(size, '\0'); }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] const std::string& bytes() const { return bytes_; }

 private:
  ByteOrder order_;
  std::string bytes_;
};

// Lays out the ELF header, then the section headers, then the symbol table (a null symbol followed
// by each symbol), then the names. For a 64-bit image with three sections and one symbol,
// symbols_at is 64 + 3·64 = 256, symbol_bytes is 2·24 = 48 and names_at is 304.
std::string elf_image(const ElfShape& shape) {
  const bool wide = shape.elf_class == ElfClass::bits64;
  const std::size_t word = wide ? 8 : 4;
  const std::size_t header_size = wide ? 64 : 52;
  const std::size_t section_size = wide ? 64 : 40;
  const std::size_t symbol_size = wide ? 24 : 16;

  // The names begin with a zero byte, so offset 0 is the empty name used by the null symbol.
  std::string names(1, '\0');
  std::vector<std::uint32_t> name_offsets;
  for (const auto& symbol : shape.symbols) {
    // Each offset is taken before its name is appended, and name_offset_shift is added to every
    // one.
    name_offsets.push_back(static_cast<std::uint32_t>(names.size()) + shape.name_offset_shift);
    names += symbol.name + '\0';
  }
  if (shape.cut_last_name) names.pop_back();
  // With a table there are three sections: the null section, the dynamic symbols and their names.
  // Without one there is just the null section.
  const std::size_t section_count = shape.with_symbol_table ? 3 : 1;
  const std::size_t sections_at = header_size;
  const std::size_t symbols_at = sections_at + section_count * section_size;
  const std::size_t symbol_bytes = (shape.symbols.size() + 1) * symbol_size;
  const std::size_t names_at = symbols_at + symbol_bytes;

  ImageWriter image(shape.order);
  image.put_bytes(
      "\x7f"
      "ELF");
  // The identification bytes after the magic: class (2 for 64-bit, 1 for 32-bit), data encoding (1
  // little, 2 big) and version 1, zero-padded to 16 bytes.
  image.put(wide ? 2 : 1, 1);
  image.put(shape.order == ByteOrder::little ? 1 : 2, 1);
  image.put(1, 1);
  image.pad_to(16);
  image.put(3, 2);                                             // e_type: shared object
  image.put(wide ? 62 : 3, 2);                                 // e_machine
  image.put(1, 4);                                             // e_version
  image.put(0, word);                                          // e_entry
  image.put(0, word);                                          // e_phoff
  image.put(sections_at + shape.sections_offset_shift, word);  // e_shoff
  image.put(0, 4);                                             // e_flags
  image.put(header_size, 2);
  image.put(0, 2);  // e_phentsize
  image.put(0, 2);  // e_phnum
  image.put(section_size, 2);
  // claimed_sections replaces e_shnum, letting a test lie about the section count.
  image.put(shape.claimed_sections != 0 ? shape.claimed_sections : section_count, 2);
  image.put(0, 2);  // e_shstrndx

  const auto section = [&](std::uint32_t type, std::uint64_t offset, std::uint64_t size, std::uint32_t link,
                           std::uint64_t entry_size) {
    image.put(0, 4);     // sh_name
    image.put(type, 4);  // sh_type
    image.put(0, word);  // sh_flags
    image.put(0, word);  // sh_addr
    image.put(offset, word);
    image.put(size, word);
    image.put(link, 4);
    image.put(0, 4);     // sh_info
    image.put(8, word);  // sh_addralign
    image.put(entry_size, word);
  };
  section(0, 0, 0, 0, 0);
  if (shape.with_symbol_table) {
    // Section type 11 is the dynamic symbol table. Its link of 2 names the string table, which is
    // section 2 of type 3. claimed_symbol_bytes can overstate the table's size.
    section(11, symbols_at, shape.claimed_symbol_bytes != 0 ? shape.claimed_symbol_bytes : symbol_bytes, 2,
            symbol_size);
    section(3, names_at, names.size(), 0, 0);
  }
  // The padding writes the null symbol as zeros and places the first real symbol right after it.
  image.pad_to(symbols_at + symbol_size);  // the first symbol is the null symbol
  for (std::size_t index = 0; index < shape.symbols.size(); ++index) {
    const auto& symbol = shape.symbols[index];
    // ELF packs the binding into the high four bits and the type into the low four bits, with 2
    // meaning a function. A weak symbol therefore gives 0x22.
    const auto info = static_cast<std::uint64_t>(symbol.binding << 4U | 2U);  // a function
    const std::uint64_t section_index = symbol.defined ? 12 : 0;
    image.put(name_offsets[index], 4);
    // The two classes order a symbol's fields differently: 64-bit uses name, info, other, section,
    // value, size, while 32-bit uses name, value, size, info, other, section.
    if (wide) {
      image.put(info, 1);
      image.put(0, 1);
      image.put(section_index, 2);
      image.put(0x1000, 8);
      image.put(16, 8);
    } else {
      image.put(0x1000, 4);
      image.put(16, 4);
      image.put(info, 1);
      image.put(0, 1);
      image.put(section_index, 2);
    }
  }
  // Without a symbol table the names are left out too, so the image ends after the symbols.
  if (shape.with_symbol_table) image.put_bytes(names);
  return image.bytes();
}

// Uses default bounds unless a test passes tighter ones.
VstEntryPoint entry_point_of(const std::string& bytes, const SharedObjectBounds& bounds = {}) {
  return find_vst_entry_point(TextBytes(bytes), bounds);
}

// Each case is checked in all four combinations of class and byte order. Only a defined global or
// weak symbol named exactly VSTPluginMain or main yields exported. Undefined, local and merely
// similar names yield missing, as does an image with no dynamic symbols.
TEST(SharedObjectExports, only_a_defined_global_or_weak_entry_point_makes_a_plugin_in_either_class_and_byte_order) {
  const std::vector<ElfSymbol> shared_code{{"process"}, {"domain"}, {"VSTPluginMain", false}, {"main", false}};
  struct Case {
    const char* description;
    std::vector<ElfSymbol> symbols;
    VstEntryPoint expected;
  };
  const Case cases[] = {
      {"VSTPluginMain", {{"process"}, {"VSTPluginMain"}}, VstEntryPoint::exported},
      {"the older main", {{"main"}}, VstEntryPoint::exported},
      {"a weak entry point", {{"VSTPluginMain", true, 2}}, VstEntryPoint::exported},
      {"shared code that calls the entry points without defining them", shared_code, VstEntryPoint::missing},
      {"an entry point bound locally", {{"VSTPluginMain", true, 0}}, VstEntryPoint::missing},
      {"names that only begin or end like the entry points",
       {{"VSTPluginMainX"}, {"_main"}, {"mai"}},
       VstEntryPoint::missing},
      {"no dynamic symbols at all", {}, VstEntryPoint::missing},
  };
  for (const auto elf_class : {ElfClass::bits32, ElfClass::bits64}) {
    for (const auto order : {ByteOrder::little, ByteOrder::big}) {
      for (const auto& [description, symbols, expected] : cases) {
        const auto image = elf_image({.elf_class = elf_class, .order = order, .symbols = symbols});
        EXPECT_EQ(entry_point_of(image), expected)
            << description << ", " << (elf_class == ElfClass::bits32 ? 32 : 64) << " bits, "
            << (order == ByteOrder::little ? "little" : "big") << " endian";
      }
    }
  }
  // An image without a symbol table still parses, so the answer is missing rather than unknown.
  EXPECT_EQ(entry_point_of(elf_image({.symbols = {{"main"}}, .with_symbol_table = false})), VstEntryPoint::missing);
}

// Anything that cannot be parsed, or whose tables overrun the bounds or the file, gives unknown.
// Faults that only affect individual names give missing. In the 1008-byte case the size is within
// the 1024 bound, but 256 + 1008 runs far past the image's end, which is a few hundred bytes.
TEST(SharedObjectExports, what_is_not_elf_or_lies_about_its_tables_cannot_tell_and_is_read_within_bounds) {
  const std::vector<ElfSymbol> plugin{{"VSTPluginMain"}};
  const auto whole = elf_image({.symbols = plugin});
  const SharedObjectBounds small{.most_sections = 8, .most_symbol_bytes = 1024, .most_name_bytes = 1024};
  struct Case {
    const char* description;
    std::string bytes;
    VstEntryPoint expected;
  };
  const Case cases[] = {
      {"a text file", "vst module", VstEntryPoint::unknown},
      {"an empty file", "", VstEntryPoint::unknown},
      {"the ELF header only", whole.substr(0, 64), VstEntryPoint::unknown},
      {"an unknown class",
       [&] {
         auto bytes = whole;
         // Byte 4 is the class, and 7 is neither 1 nor 2.
         bytes[4] = 7;
         return bytes;
       }(),
       VstEntryPoint::unknown},
      {"section headers past the end", elf_image({.symbols = plugin, .sections_offset_shift = 1U << 20U}),
       VstEntryPoint::unknown},
      {"more sections than the bound", elf_image({.symbols = plugin, .claimed_sections = 9}), VstEntryPoint::unknown},
      {"a symbol table larger than the bound", elf_image({.symbols = plugin, .claimed_symbol_bytes = 1025}),
       VstEntryPoint::unknown},
      {"a symbol table running past the end", elf_image({.symbols = plugin, .claimed_symbol_bytes = 1008}),
       VstEntryPoint::unknown},
      {"name offsets past the names", elf_image({.symbols = plugin, .name_offset_shift = 4096}),
       VstEntryPoint::missing},
      {"a last name without its ending zero", elf_image({.symbols = plugin, .cut_last_name = true}),
       VstEntryPoint::missing},
  };
  for (const auto& [description, bytes, expected] : cases) {
    EXPECT_EQ(entry_point_of(bytes, small), expected) << description;
  }
  // The unaltered image passes under the same small bounds, so each failure above comes from its
  // fault and not from the bounds.
  EXPECT_EQ(entry_point_of(whole, small), VstEntryPoint::exported);
}

}  // namespace
}  // namespace rackward
