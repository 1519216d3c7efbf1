// What an LV2 bundle says about itself. An LV2 plug-in is a folder whose manifest.ttl lists the
// plug-ins it holds (a subject of type lv2:Plugin); their descriptions may stand in the manifest
// or in the files it names with rdfs:seeAlso. Only these Turtle files are read, never a binary.
#pragma once

#include <optional>
#include <string>

#include "platform/plugin_folders.hpp"
#include "scanner/bundle_metadata.hpp"

namespace rackward {

// None when the folder is no plug-in: it has no manifest.ttl, or its manifest reads whole and
// lists no lv2:Plugin (a bundle of presets, of user interfaces or of LV2's own specifications).
// Otherwise the metadata of the bundle's first plug-in, in manifest order, which stands for the
// whole bundle: the name from its doap:name; the vendor from the foaf:name of its doap:maintainer,
// else of its doap:developer, else those of its lv2:project; the domain from its doap:homepage,
// else its project's, else its maker's foaf:homepage; the version "minor.micro" from
// lv2:minorVersion and lv2:microVersion. A manifest that cannot be read, or breaks off before any
// plug-in, gives a plug-in without metadata, named after its folder.
// Reading is bounded: a few files followed through rdfs:seeAlso (each once, so that files naming
// each other end), only files inside the bundle, each of at most the metadata file size, and a
// few megabytes in all.
std::optional<BundleMetadata> read_lv2_bundle(const std::string& bundle_path);

// Whether plug-ins of this format are LV2 bundles.
bool is_lv2_format(const PluginFormat& format);

}  // namespace rackward
