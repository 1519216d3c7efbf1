// LV2 bundles. Every document of a bundle is read against a base IRI of its own invention
// (file:///lv2-bundle/ and the file's place in the bundle), never the bundle's real path: relative
// IRIs then resolve the same wherever the bundle lies, and an IRI that leads out of the bundle
// cannot be mistaken for one of its files.
#include "scanner/lv2_bundle.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string_view>
#include <vector>

#include "common/file_reading.hpp"
#include "common/unicode_text.hpp"
#include "scanner/maker_domain.hpp"
#include "scanner/turtle_document.hpp"
#include "vendors/vendor_text_operations.hpp"

namespace rackward {
namespace {

constexpr std::string_view bundle_base = "file:///lv2-bundle/";
constexpr std::string_view manifest_name = "manifest.ttl";

// Files followed through rdfs:seeAlso, tried or read, and the bytes of all the bundle's files.
constexpr std::size_t most_followed_files = 8;
constexpr std::size_t most_bundle_bytes = 4U << 20U;

namespace iri {
constexpr std::string_view type = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
constexpr std::string_view see_also = "http://www.w3.org/2000/01/rdf-schema#seeAlso";
constexpr std::string_view plugin = "http://lv2plug.in/ns/lv2core#Plugin";
constexpr std::string_view project = "http://lv2plug.in/ns/lv2core#project";
constexpr std::string_view minor_version = "http://lv2plug.in/ns/lv2core#minorVersion";
constexpr std::string_view micro_version = "http://lv2plug.in/ns/lv2core#microVersion";
constexpr std::string_view name = "http://usefulinc.com/ns/doap#name";
constexpr std::string_view maintainer = "http://usefulinc.com/ns/doap#maintainer";
constexpr std::string_view developer = "http://usefulinc.com/ns/doap#developer";
constexpr std::string_view homepage = "http://usefulinc.com/ns/doap#homepage";
constexpr std::string_view person_name = "http://xmlns.com/foaf/0.1/name";
constexpr std::string_view person_homepage = "http://xmlns.com/foaf/0.1/homepage";
}  // namespace iri

const std::vector<std::string_view> wanted_predicates{
    iri::type,       iri::see_also,  iri::project,  iri::minor_version, iri::micro_version,  iri::name,
    iri::maintainer, iri::developer, iri::homepage, iri::person_name,   iri::person_homepage};

class BundleGraph {
 public:
  void add(TurtleReading reading) {
    statements_.insert(statements_.end(), std::make_move_iterator(reading.statements.begin()),
                       std::make_move_iterator(reading.statements.end()));
  }

  [[nodiscard]] std::vector<const TurtleNode*> objects(const TurtleNode& subject, std::string_view predicate) const {
    std::vector<const TurtleNode*> found;
    for (const auto& statement : statements_) {
      if (statement.predicate == predicate && statement.subject == subject) found.push_back(&statement.object);
    }
    return found;
  }

  // A literal value of the subject, trimmed and not blank: one without a language first, then an
  // English one, then any.
  [[nodiscard]] std::optional<std::string> text(const TurtleNode& subject, std::string_view predicate) const {
    const TurtleNode* english = nullptr;
    const TurtleNode* other = nullptr;
    for (const auto* object : objects(subject, predicate)) {
      if (object->kind != TurtleNode::Kind::literal || is_blank(object->text)) continue;
      if (object->language.empty()) return clean_nonempty(object->text);
      const auto language = to_ascii_lower(object->language);
      if (english == nullptr && (language == "en" || language.starts_with("en-"))) english = object;
      if (other == nullptr) other = object;
    }
    const auto* chosen = english != nullptr ? english : other;
    if (chosen == nullptr) return std::nullopt;
    return clean_nonempty(chosen->text);
  }

 private:
  std::vector<TurtleStatement> statements_;
};

TurtleReading read_document(std::string_view text, std::string base_iri, std::size_t index) {
  return read_turtle(text, TurtleRequest{std::move(base_iri), "f" + std::to_string(index) + "_", wanted_predicates});
}

std::optional<TurtleNode> first_plugin(const TurtleReading& manifest) {
  for (const auto& statement : manifest.statements) {
    if (statement.predicate == iri::type && statement.object.kind == TurtleNode::Kind::iri &&
        statement.object.text == iri::plugin && statement.subject.kind != TurtleNode::Kind::literal) {
      return statement.subject;
    }
  }
  return std::nullopt;
}

int hex_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// The file of the bundle that an IRI names, as a path relative to the bundle; none for an IRI
// outside the bundle or one whose path climbs out of it. As LV2 hosts do, a "#" or "?" in the
// IRI belongs to the file name.
std::optional<std::string> file_in_bundle(std::string_view file_iri) {
  if (!file_iri.starts_with(bundle_base)) return std::nullopt;
  const auto encoded = file_iri.substr(bundle_base.size());
  std::string path;
  for (std::size_t index = 0; index < encoded.size(); ++index) {
    if (encoded[index] != '%') {
      path += encoded[index];
      continue;
    }
    if (index + 2 >= encoded.size()) return std::nullopt;
    const int high = hex_value(encoded[index + 1]);
    const int low = hex_value(encoded[index + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    index += 2;
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const auto segment = std::string_view(path).substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    start = end + 1;
  }
  return path;
}

std::string join(const std::string& bundle_path, std::string_view relative) {
  std::string file = bundle_path;
  if (!file.ends_with('/')) file += '/';
  file += relative;
  return file;
}

// The plug-in's data files, followed from the plug-in and from its project, each file once.
void follow_see_also(const std::string& bundle_path, const TurtleNode& plugin, BundleGraph& graph, std::size_t bytes) {
  std::set<std::string> visited{std::string(bundle_base) + std::string(manifest_name)};
  std::vector<std::string> pending;
  const auto take_links = [&] {
    std::vector<const TurtleNode*> subjects{&plugin};
    for (const auto* project : graph.objects(plugin, iri::project)) subjects.push_back(project);
    for (const auto* subject : subjects) {
      if (subject->kind == TurtleNode::Kind::literal) continue;
      for (const auto* file : graph.objects(*subject, iri::see_also)) {
        if (file->kind == TurtleNode::Kind::iri && !visited.contains(file->text)) {
          visited.insert(file->text);
          pending.push_back(file->text);
        }
      }
    }
  };
  take_links();
  std::size_t followed = 0;
  for (std::size_t next = 0; next < pending.size() && followed < most_followed_files; ++next) {
    const auto relative = file_in_bundle(pending[next]);
    if (!relative) continue;
    ++followed;
    if (bytes >= most_bundle_bytes) break;
    const auto text = read_whole_file(join(bundle_path, *relative).c_str(),
                                      std::min(metadata_file_size_limit, most_bundle_bytes - bytes));
    if (!text) continue;
    bytes += text->size();
    graph.add(read_document(*text, pending[next], followed));
    take_links();
  }
}

std::optional<std::string> version_number(const BundleGraph& graph, const TurtleNode& plugin,
                                          std::string_view predicate) {
  auto number = graph.text(plugin, predicate);
  constexpr std::size_t longest_number = 9;
  if (!number || number->size() > longest_number ||
      !std::all_of(number->begin(), number->end(), [](char digit) { return digit >= '0' && digit <= '9'; })) {
    return std::nullopt;
  }
  // "007" is version 7.
  const auto first_digit = std::min(number->find_first_not_of('0'), number->size() - 1);
  return number->substr(first_digit);
}

struct Maker {
  std::string name;
  const TurtleNode* person = nullptr;  // the node that names them, when the name is not a bare literal
};

std::optional<Maker> maker_of(const BundleGraph& graph, const std::vector<const TurtleNode*>& subjects) {
  for (const auto* subject : subjects) {
    for (const auto predicate : {iri::maintainer, iri::developer}) {
      for (const auto* person : graph.objects(*subject, predicate)) {
        if (person->kind == TurtleNode::Kind::literal) {
          if (auto name = clean_nonempty(person->text)) return Maker{std::move(*name), nullptr};
          continue;
        }
        if (auto name = graph.text(*person, iri::person_name)) return Maker{std::move(*name), person};
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> domain_of(const BundleGraph& graph, const TurtleNode& subject, std::string_view predicate) {
  for (const auto* page : graph.objects(subject, predicate)) {
    if (page->kind == TurtleNode::Kind::blank || std::string_view(page->text).starts_with(bundle_base)) continue;
    if (auto domain = maker_domain_from_url(page->text)) return domain;
  }
  return std::nullopt;
}

BundleMetadata metadata_of(const BundleGraph& graph, const TurtleNode& plugin) {
  BundleMetadata metadata;
  std::vector<const TurtleNode*> subjects{&plugin};
  for (const auto* project : graph.objects(plugin, iri::project)) {
    if (project->kind != TurtleNode::Kind::literal) subjects.push_back(project);
  }
  metadata.name = graph.text(plugin, iri::name);
  const auto maker = maker_of(graph, subjects);
  if (maker) metadata.vendor = maker->name;
  for (const auto* subject : subjects) {
    if (!metadata.domain) metadata.domain = domain_of(graph, *subject, iri::homepage);
  }
  if (!metadata.domain && maker && maker->person != nullptr) {
    metadata.domain = domain_of(graph, *maker->person, iri::person_homepage);
  }
  const auto minor = version_number(graph, plugin, iri::minor_version);
  const auto micro = version_number(graph, plugin, iri::micro_version);
  if (minor || micro) metadata.version = minor.value_or("0") + "." + micro.value_or("0");
  return metadata;
}

enum class ManifestPresence { missing, present };

ManifestPresence manifest_presence(const std::string& manifest) {
  struct stat status {};
  if (::stat(manifest.c_str(), &status) == 0) return ManifestPresence::present;
  // A folder that cannot be searched may still hold a manifest; only its certain absence says
  // that the folder is no plug-in.
  return errno == ENOENT || errno == ENOTDIR ? ManifestPresence::missing : ManifestPresence::present;
}

}  // namespace

bool is_lv2_format(const PluginFormat& format) {
  return format.extension == ".lv2";
}

std::optional<BundleMetadata> read_lv2_bundle(const std::string& bundle_path) {
  const auto manifest_path = join(bundle_path, manifest_name);
  if (manifest_presence(manifest_path) == ManifestPresence::missing) return std::nullopt;
  const auto manifest_text = read_whole_file(manifest_path.c_str());
  if (!manifest_text) return BundleMetadata{};
  auto manifest = read_document(*manifest_text, std::string(bundle_base) + std::string(manifest_name), 0);
  const auto plugin = first_plugin(manifest);
  if (!plugin) return manifest.complete ? std::nullopt : std::optional<BundleMetadata>(BundleMetadata{});
  BundleGraph graph;
  graph.add(std::move(manifest));
  follow_see_also(bundle_path, *plugin, graph, manifest_text->size());
  return metadata_of(graph, *plugin);
}

}  // namespace rackward
