// The font families that fontconfig offers on this computer.
#pragma once

#include <string>
#include <vector>

namespace rackward {

// Every family name of every installed font, each once, in byte order. A font may carry several
// names (its family in other languages, a wider family it belongs to); all of them count.
std::vector<std::string> installed_font_families();

}  // namespace rackward
