// Turtle documents (the RDF text format of LV2 bundles) read through serd into the statements a
// caller asks for. Nothing is loaded or run: the text is only parsed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rackward {

// A subject or an object. IRIs are absolute, resolved against the document's base; blank nodes
// carry the document's blank prefix, so that the blank nodes of two documents stay apart.
struct TurtleNode {
  enum class Kind { iri, blank, literal };
  Kind kind = Kind::iri;
  std::string text;
  std::string language;  // of a literal; empty when it has none

  bool operator==(const TurtleNode&) const = default;
};

struct TurtleStatement {
  TurtleNode subject;
  std::string predicate;  // an absolute IRI
  TurtleNode object;
};

struct TurtleReading {
  std::vector<TurtleStatement> statements;  // in document order
  // False when the document could not be read to its end (a syntax error, a nesting too deep to
  // read safely, too many statements); the statements before the fault are kept.
  bool complete = true;
};

struct TurtleRequest {
  std::string base_iri;                      // the document's own IRI, which relative IRIs resolve against
  std::string blank_prefix;                  // put before every blank node's label
  std::vector<std::string_view> predicates;  // the predicates whose statements are kept
  std::size_t most_statements = 20000;       // kept statements beyond this end the reading
};

// Reads the text as Turtle. A text that opens more collections than serd's recursion can safely
// take is not read at all; serd's own messages are swallowed.
TurtleReading read_turtle(std::string_view text, const TurtleRequest& request);

}  // namespace rackward
