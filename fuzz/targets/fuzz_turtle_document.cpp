// Fuzz target: a Turtle document of an LV2 bundle, as the scanner hands it to serd.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/turtle_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const rackward::TurtleRequest request{
      "file:///lv2-bundle/manifest.ttl",
      "f0_",
      {"http://www.w3.org/1999/02/22-rdf-syntax-ns#type", "http://www.w3.org/2000/01/rdf-schema#seeAlso",
       "http://usefulinc.com/ns/doap#name", "http://usefulinc.com/ns/doap#maintainer", "http://xmlns.com/foaf/0.1/name",
       "http://lv2plug.in/ns/lv2core#minorVersion"}};
  rackward::read_turtle(std::string_view(reinterpret_cast<const char*>(data), size), request);
  return 0;
}
