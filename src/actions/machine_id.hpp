// This installation's machine id: 128 random bits, made once and kept in the application's data
// folder, so that scans made here can be told from scans of another computer of the same name and
// kind. It is never taken from the hardware: it names this installation, not the computer's owner.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rackward {

// The file that holds the id inside the data folder.
std::filesystem::path machine_id_file_path(const std::filesystem::path& data_folder);

// Whether a text is an id of ours: 32 lower-case hexadecimal digits.
bool is_machine_id(std::string_view text);

// The id kept in the data folder. The first call makes one and writes it atomically, readable by
// the user only, creating the folder (0700) when it is missing; of two processes that make one at
// once, both answer the one that reached the folder first. A file that holds no id is replaced by
// a new one. Empty when there is no data folder or the id can be neither read nor kept: a new id
// at every start would make this computer's scans look like another computer's.
std::string read_or_create_machine_id(const std::filesystem::path& data_folder);

// The id kept in the data folder, or empty when none is kept there; never makes or replaces one.
std::string read_machine_id(const std::filesystem::path& data_folder);

}  // namespace rackward
