// The macOS folders. Plain data, so that they build and are tested on every platform.
#include "platform/macos/macos_folders.hpp"

namespace rackward {

PluginFolders macos_plugin_folders() {
  const PluginFormat vst3{"VST3", ".vst3"};
  const PluginFormat vst{"VST", ".vst"};
  const PluginFormat au{"AU", ".component"};
  const PluginFormat clap{"CLAP", ".clap"};
  const PluginFormat aax{"AAX", ".aaxplugin"};
  return PluginFolders{
      {vst3, vst, au, clap, aax},
      {
          {"/Library/Audio/Plug-Ins/VST3", vst3},
          {"/Library/Audio/Plug-Ins/VST", vst},
          {"/Library/Audio/Plug-Ins/Components", au},
          {"/Library/Audio/Plug-Ins/CLAP", clap},
          {"/Library/Application Support/Avid/Audio/Plug-Ins", aax},
      },
  };
}

std::optional<std::filesystem::path> macos_application_data_folder(const char* home) {
  if (home == nullptr) return std::nullopt;
  return std::filesystem::path(home) / "Library" / "Application Support" / "Rackward";
}

std::optional<std::filesystem::path> macos_application_cache_folder(const char* home) {
  if (home == nullptr) return std::nullopt;
  return std::filesystem::path(home) / "Library" / "Caches" / "Rackward";
}

}  // namespace rackward
