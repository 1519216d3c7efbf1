// Writes a C++ source that carries files inside the executable: either every file under a folder,
// gzip-compressed and keyed by its path below the folder, or one file as plain text.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A missing or unreadable input fails the build: embedding it as empty would ship, say, an empty
// vendor catalogue without a word.
std::string read_whole_file(const std::filesystem::path& path) {
  if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("cannot read " + path.string());
  std::ifstream stream(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (!stream && !stream.eof()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

// The output as it stands, or none when there is none yet.
std::optional<std::string> existing_output(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  return read_whole_file(path);
}

void write_output(const std::filesystem::path& path, const std::string& text) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << text;
  stream.close();
  if (!stream) throw std::runtime_error("cannot write " + path.string());
}

// The gzip header carries no time stamp or name, so the same input always gives the same bytes.
std::string gzip(const std::string& input) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string output(deflateBound(&stream, static_cast<uLong>(input.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
    deflateEnd(&stream);
    throw std::runtime_error("deflate failed");
  }
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return output;
}

void write_byte_array(std::ostream& out, const std::string& name, const std::string& bytes) {
  out << "alignas(8) const unsigned char " << name << "[] = {";
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    if (index % 20 == 0) out << "\n ";
    out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[index])) << ',';
  }
  out << " 0};\n";
}

struct QualifiedName {
  std::string namespace_name;
  std::string function_name;
};

QualifiedName split_name(const std::string& qualified) {
  const auto separator = qualified.rfind("::");
  if (separator == std::string::npos) return {"", qualified};
  return {qualified.substr(0, separator), qualified.substr(separator + 2)};
}

std::string escape_path(const std::string& path) {
  std::string escaped;
  for (char character : path) {
    if (character == '"' || character == '\\') escaped += '\\';
    escaped += character;
  }
  return escaped;
}

int write_folder(const std::filesystem::path& root, const QualifiedName& name, std::ostream& out) {
  if (!std::filesystem::is_directory(root)) throw std::runtime_error("no folder " + root.string());
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  out << "#include \"main/embedded_assets.hpp\"\n\nnamespace {\n";
  for (std::size_t index = 0; index < files.size(); ++index) {
    write_byte_array(out, "asset_" + std::to_string(index), gzip(read_whole_file(files[index])));
  }
  out << "}  // namespace\n\nnamespace " << name.namespace_name << " {\n";
  out << "std::span<const EmbeddedAsset> " << name.function_name << "() {\n";
  out << "  static const EmbeddedAsset assets[] = {\n";
  for (std::size_t index = 0; index < files.size(); ++index) {
    const auto relative = "/" + files[index].lexically_relative(root).generic_string();
    out << "    {\"" << escape_path(relative) << "\", {asset_" << index << ", sizeof(asset_" << index << ") - 1}, "
        << std::filesystem::file_size(files[index]) << "u},\n";
  }
  if (files.empty()) out << "    {\"\", {}, 0u},\n";
  out << "  };\n  return {assets, " << files.size() << "u};\n}\n}  // namespace " << name.namespace_name << "\n";
  return 0;
}

int write_text(const std::filesystem::path& file, const QualifiedName& name, std::ostream& out) {
  const auto text = read_whole_file(file);
  out << "#include <string_view>\n\nnamespace {\n";
  write_byte_array(out, "text_bytes", text);
  out << "}  // namespace\n\nnamespace " << name.namespace_name << " {\n";
  out << "std::string_view " << name.function_name
      << "() {\n  return {reinterpret_cast<const char*>(text_bytes), sizeof(text_bytes) - 1};\n}\n}  // namespace "
      << name.namespace_name << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::string(argv[1]) != "--folder" && std::string(argv[1]) != "--text")) {
    std::cerr << "usage: embed_files --folder|--text SOURCE QUALIFIED_FUNCTION OUTPUT\n";
    return 2;
  }
  const std::string mode = argv[1];
  const std::filesystem::path source = argv[2];
  const auto name = split_name(argv[3]);
  const std::filesystem::path output = argv[4];
  try {
    std::ostringstream text;
    text << "// Generated by embed_files from " << source.filename().string() << "; do not edit.\n";
    if (mode == "--folder") {
      write_folder(source, name, text);
    } else {
      write_text(source, name, text);
    }
    const auto generated = text.str();
    // An unchanged output keeps its time stamp, so nothing that includes it is rebuilt.
    if (existing_output(output) != generated) write_output(output, generated);
  } catch (const std::exception& error) {
    std::cerr << "embed_files: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
