// Lists the installed font families through fontconfig, as WebKit finds them.
#include "platform/linux/installed_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>

namespace rackward {
namespace {

struct PatternRelease {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetRelease {
  void operator()(FcObjectSet* objects) const { FcObjectSetDestroy(objects); }
};
struct FontSetRelease {
  void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};

}  // namespace

std::vector<std::string> installed_font_families() {
  const std::unique_ptr<FcPattern, PatternRelease> any_font(FcPatternCreate());
  const std::unique_ptr<FcObjectSet, ObjectSetRelease> family_only(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!any_font || !family_only) return {};
  const std::unique_ptr<FcFontSet, FontSetRelease> fonts(FcFontList(nullptr, any_font.get(), family_only.get()));
  if (!fonts) return {};
  std::set<std::string> families;
  for (int font = 0; font < fonts->nfont; ++font) {
    FcChar8* name = nullptr;
    for (int index = 0; FcPatternGetString(fonts->fonts[font], FC_FAMILY, index, &name) == FcResultMatch; ++index) {
      families.emplace(reinterpret_cast<const char*>(name));
    }
  }
  return {families.begin(), families.end()};
}

}  // namespace rackward
