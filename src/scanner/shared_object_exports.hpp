// Whether an ELF shared object exports a VST entry point, read from its dynamic symbol table
// without loading it. A VST folder on Linux holds thin plug-ins beside the shared code of their
// suite, and only the plug-ins export "VSTPluginMain" (or the older "main").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace rackward {

// Bytes of a file at given offsets.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;
  virtual ~ByteReader() = default;
  // Fills into with the bytes at offset; false when they cannot all be read.
  virtual bool read_at(std::uint64_t offset, std::span<char> into) const = 0;
};

// The bytes of a text held in memory.
class TextBytes final : public ByteReader {
 public:
  explicit TextBytes(std::string_view text) : text_(text) {}
  bool read_at(std::uint64_t offset, std::span<char> into) const override;

 private:
  std::string_view text_;
};

enum class VstEntryPoint {
  exported,  // a defined global or weak dynamic symbol named VSTPluginMain or main
  missing,   // a readable ELF file whose dynamic symbols hold neither
  unknown,   // not ELF, malformed, unreadable, or tables beyond the bounds below
};

// Bounds on what is read, so that a hostile file costs no more than a large plug-in: the dynamic
// symbols of a plug-in take a few kilobytes to a few hundred.
struct SharedObjectBounds {
  std::size_t most_sections = 4096;
  std::size_t most_symbol_bytes = 1U << 20U;
  std::size_t most_name_bytes = 1U << 20U;
};

// Reads the ELF header (either class, either byte order), the section headers, the dynamic symbol
// table and its names. A file without a dynamic symbol table exports nothing.
VstEntryPoint find_vst_entry_point(const ByteReader& bytes, const SharedObjectBounds& bounds = {});

}  // namespace rackward
