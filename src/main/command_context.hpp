// CommandContext: the services a command may use, handed in by whoever started the process.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "common/service_settings.hpp"
#include "platform/file_actions.hpp"
#include "platform/note_key_store.hpp"

namespace rackward {

class VendorCatalogueCache;
class LocalDataStore;

struct CommandContext {
  FileActions& file_actions;
  VendorCatalogueCache& vendor_catalogue;
  ServiceSettings services;
  std::ostream& progress;  // "Rackward: ..." lines of the vendor alias refresh
  NoteKeyStore& note_keys;
  LocalDataStore& local_data;  // the application's database, opened by the first command that uses it
  // Where this installation keeps its own files (--data-dir, else the per-user data folder); empty
  // when there is none.
  std::filesystem::path data_folder = {};
  // Such as "0.1.3": what a library file names as the one that wrote it.
  std::string application_version = {};
};

}  // namespace rackward
