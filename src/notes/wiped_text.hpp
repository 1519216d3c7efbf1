// WipedOnExit: wipes the bytes of a text that holds a secret (a password, a recovery code, a key's
// text) when the scope that used it ends, so that it does not linger in freed memory.
#pragma once

#include <string>

namespace rackward {

// Overwrites every byte of the text's buffer, its spare capacity included, with zeros.
void wipe_text(std::string& text);

class WipedOnExit {
 public:
  explicit WipedOnExit(std::string& text) : text_(text) {}
  WipedOnExit(const WipedOnExit&) = delete;
  WipedOnExit& operator=(const WipedOnExit&) = delete;
  ~WipedOnExit() { wipe_text(text_); }

 private:
  std::string& text_;
};

}  // namespace rackward
