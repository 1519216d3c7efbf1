// Calls the local data commands through the dispatcher, as the window and `rackward invoke` do,
// against a database in a given folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "local_data/local_data_store.hpp"
#include "main/dispatcher.hpp"
#include "scan_record_texts.hpp"
#include "support/unreachable_note_key_store.hpp"
#include "vendors/vendor_catalogue_cache.hpp"

namespace rackward::test_support {

class NoFileActions final : public FileActions {
 public:
  Outcome<TrashReport> move_to_trash(const std::vector<std::string>&) override {
    return Outcome<TrashReport>::failure("not here");
  }
  Outcome<Nothing> reveal(const std::string&) override { return Outcome<Nothing>::failure("not here"); }
  MachineIdentity machine_identity() override { return {"Studio", "Linux"}; }
};

class LocalDataCalls {
 public:
  explicit LocalDataCalls(const std::filesystem::path& folder) : store(folder, LocalDataAccess::read_write) {}

  DispatchResult call(const std::string& command, const nlohmann::json& arguments = nlohmann::json::object()) {
    CommandContext context{file_actions, catalogue, services, progress, note_keys, store};
    return dispatch(context, command, &arguments);
  }

  // The answer's JSON text of a call that must succeed.
  std::string answer(const std::string& command, const nlohmann::json& arguments = nlohmann::json::object()) {
    const auto result = call(command, arguments);
    EXPECT_EQ(result.status, DispatchResult::Status::resolved) << command << ": " << result.message;
    return result.value_json();
  }

  // The error text of a call that must fail once it has run.
  std::string failure(const std::string& command, const nlohmann::json& arguments = nlohmann::json::object()) {
    const auto result = call(command, arguments);
    EXPECT_EQ(result.status, DispatchResult::Status::failed) << command << ": " << result.value_json();
    return result.message;
  }

  LocalDataStore store;

 private:
  NoFileActions file_actions;
  VendorCatalogueCache catalogue;
  ServiceSettings services;
  std::ostringstream progress;
  UnreachableNoteKeyStore note_keys;
};

}  // namespace rackward::test_support
