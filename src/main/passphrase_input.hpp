// The passphrase of a library file's notes on the command line: the first line of a file, or typed
// on the terminal without echo.
#pragma once

#include <string>
#include <string_view>

namespace rackward {

struct PassphraseInput {
  enum class Kind { given, failed, usage_error };
  Kind kind = Kind::given;
  std::string passphrase;  // given: to be wiped by the caller
  std::string message;     // failed, usage_error: what went wrong
};

enum class PassphraseTyping { once, twice };

// From passphrase_file (its first line, without the line end) when one is named; else typed on
// the terminal when standard input is one (twice: both times the same); else a usage error with
// usage_hint as its text. A passphrase is 1 to 1,024 bytes.
PassphraseInput read_passphrase(const std::string& passphrase_file, PassphraseTyping typing,
                                std::string_view usage_hint);

}  // namespace rackward
