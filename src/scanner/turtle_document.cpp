// Turtle through serd. serd reads nested collections recursively, a few hundred bytes of stack per
// level: a small file of nothing but opening parentheses would overflow the stack of the thread
// that reads it. A text cannot nest deeper than it has opening parentheses, so a text with more of
// them than the bound is refused before serd sees it. Blank nodes in square brackets need no such
// bound: serd limits their nesting itself.
#include "scanner/turtle_document.hpp"

#include <serd/serd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace rackward {
namespace {

// Real plug-in descriptions hold a few hundred parentheses, nearly all in their texts.
constexpr std::size_t most_opening_parentheses = 2048;

struct Reader {
  const TurtleRequest& request;
  SerdEnv* environment = nullptr;
  TurtleReading reading;
  bool full = false;
  bool faulty = false;
};

std::string_view text_of(const SerdNode* node) {
  return node == nullptr || node->buf == nullptr
             ? std::string_view()
             : std::string_view(reinterpret_cast<const char*>(node->buf), node->n_bytes);
}

// The node as the statement gives it, with IRIs and prefixed names expanded; none for a node that
// cannot be expanded (a prefix never declared).
std::optional<TurtleNode> node_of(const Reader& reader, const SerdNode* node, const SerdNode* language) {
  switch (node->type) {
    case SERD_URI:
    case SERD_CURIE: {
      SerdNode expanded = serd_env_expand_node(reader.environment, node);
      if (expanded.buf == nullptr) return std::nullopt;
      TurtleNode result{TurtleNode::Kind::iri, std::string(text_of(&expanded)), {}};
      serd_node_free(&expanded);
      return result;
    }
    case SERD_BLANK:
      return TurtleNode{TurtleNode::Kind::blank, std::string(text_of(node)), {}};
    case SERD_LITERAL:
      return TurtleNode{TurtleNode::Kind::literal, std::string(text_of(node)), std::string(text_of(language))};
    default:
      return std::nullopt;
  }
}

SerdStatus take_base(void* handle, const SerdNode* uri) {
  return serd_env_set_base_uri(static_cast<Reader*>(handle)->environment, uri);
}

SerdStatus take_prefix(void* handle, const SerdNode* name, const SerdNode* uri) {
  return serd_env_set_prefix(static_cast<Reader*>(handle)->environment, name, uri);
}

SerdStatus take_statement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
                          const SerdNode* predicate, const SerdNode* object, const SerdNode*,
                          const SerdNode* language) {
  auto& reader = *static_cast<Reader*>(handle);
  auto predicate_node = node_of(reader, predicate, nullptr);
  if (!predicate_node) return SERD_SUCCESS;
  const auto& wanted = reader.request.predicates;
  if (std::find(wanted.begin(), wanted.end(), predicate_node->text) == wanted.end()) return SERD_SUCCESS;
  if (reader.reading.statements.size() >= reader.request.most_statements) {
    reader.full = true;
    return SERD_FAILURE;
  }
  auto subject_node = node_of(reader, subject, nullptr);
  auto object_node = node_of(reader, object, language);
  if (!subject_node || !object_node) return SERD_SUCCESS;
  reader.reading.statements.push_back(
      {std::move(*subject_node), std::move(predicate_node->text), std::move(*object_node)});
  return SERD_SUCCESS;
}

// serd would print its messages; a scan writes none. The reading is only marked incomplete.
SerdStatus note_error(void* handle, const SerdError*) {
  static_cast<Reader*>(handle)->faulty = true;
  return SERD_SUCCESS;
}

}  // namespace

TurtleReading read_turtle(std::string_view text, const TurtleRequest& request) {
  if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '(')) > most_opening_parentheses) {
    return TurtleReading{{}, false};
  }
  // serd reads up to a terminating zero; a zero inside the text ends the document there.
  const std::string document(text);

  SerdNode base = serd_node_from_string(SERD_URI, reinterpret_cast<const uint8_t*>(request.base_iri.c_str()));
  const std::unique_ptr<SerdEnv, decltype(&serd_env_free)> environment(serd_env_new(&base), &serd_env_free);
  Reader reader{request, environment.get(), {}, false, false};
  const std::unique_ptr<SerdReader, decltype(&serd_reader_free)> serd_reader(
      serd_reader_new(SERD_TURTLE, &reader, nullptr, take_base, take_prefix, take_statement, nullptr),
      &serd_reader_free);
  if (!environment || !serd_reader) return TurtleReading{{}, false};
  serd_reader_set_error_sink(serd_reader.get(), note_error, &reader);
  serd_reader_add_blank_prefix(serd_reader.get(), reinterpret_cast<const uint8_t*>(request.blank_prefix.c_str()));
  const auto status = serd_reader_read_string(serd_reader.get(), reinterpret_cast<const uint8_t*>(document.c_str()));
  reader.reading.complete =
      status == SERD_SUCCESS && !reader.faulty && !reader.full && document.size() == std::strlen(document.c_str());
  return std::move(reader.reading);
}

}  // namespace rackward
