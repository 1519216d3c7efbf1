// wipe_text over sodium_memzero, which the compiler may not leave out.
#include "notes/wiped_text.hpp"

#include <sodium.h>

namespace rackward {

void wipe_text(std::string& text) {
  text.resize(text.capacity());
  sodium_memzero(text.data(), text.size());
  text.clear();
}

}  // namespace rackward
