// Reading the passphrase from a file or from the terminal with its echo off.
#include "main/passphrase_input.hpp"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "common/atomic_file.hpp"
#include "library_data/library_file.hpp"
#include "notes/wiped_text.hpp"

namespace rackward {
namespace {

// Room for the longest passphrase, its line end and a few more lines.
constexpr std::size_t longest_passphrase_file = 64 * 1024;

// Builds a failed result with no passphrase and the given text as its message.
PassphraseInput failed(std::string message) {
  return {PassphraseInput::Kind::failed, {}, std::move(message)};
}

// Keeps a passphrase of 1 to longest_passphrase bytes. Any other passphrase is wiped before the
// failure is answered. source names where the text came from, so the message reads like "The first
// line of notes.txt holds no passphrase of 1 to … bytes."
PassphraseInput checked(std::string passphrase, std::string_view source) {
  if (passphrase.empty() || passphrase.size() > longest_passphrase) {
    wipe_text(passphrase);
    return failed(std::string(source) + " holds no passphrase of 1 to " + std::to_string(longest_passphrase) +
                  " bytes.");
  }
  return {PassphraseInput::Kind::given, std::move(passphrase), {}};
}

// Echo goes off while the line is typed and back on after it, whatever happens in between.
class EchoOff {
 public:
  EchoOff() {
    // If the terminal settings cannot be read (for example, standard input is no terminal),
    // nothing changes and active_ stays false, so the destructor restores nothing.
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    auto quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH discards input that was received but not yet read before echo goes off.
    active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  // Copying is deleted so that only one object restores the saved settings.
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    // Restores the saved settings only when the constructor changed them.
    if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }

 private:
  termios saved_{};
  bool active_ = false;
};

std::string typed_line(std::string_view prompt) {
  // The prompt goes to standard error, so standard output carries only the command's results.
  std::cerr << prompt << std::flush;
  std::string line;
  {
    // The inner block ends EchoOff right after getline, so echo is back on before anything else is
    // written, even if getline throws.
    const EchoOff echo_off;
    std::getline(std::cin, line);
  }
  // The typed Enter is not echoed, so this line end closes the prompt's line.
  std::cerr << std::endl;
  return line;
}

}  // namespace

PassphraseInput read_passphrase(const std::string& passphrase_file, PassphraseTyping typing,
                                std::string_view usage_hint) {
  if (!passphrase_file.empty()) {
    // The file is read with longest_passphrase_file as its bound. A read failure's text becomes
    // the failure message.
    auto bytes = read_bounded_file(passphrase_file, longest_passphrase_file);
    if (!bytes.ok()) return failed(bytes.error());
    auto text = std::move(bytes).value();
    // text holds the whole file, including any lines after the first, and wiped is tied to it for
    // every return below.
    const WipedOnExit wiped(text);
    // find answers npos when there is no '\n', and substr then keeps the whole text. For example,
    // "secret\r\nmore" gives "secret\r", and the next line drops the '\r' to leave "secret".
    auto line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.pop_back();
    return checked(std::move(line), "The first line of " + passphrase_file);
  }
  // With no file named and no terminal on standard input, the caller's hint comes back as a usage
  // error rather than a failure, so commands can answer status 2.
  if (::isatty(STDIN_FILENO) == 0) {
    return {PassphraseInput::Kind::usage_error, {}, std::string(usage_hint)};
  }
  auto first = typed_line("Passphrase for the notes: ");
  if (typing == PassphraseTyping::twice) {
    auto again = typed_line("The same passphrase again: ");
    // The second copy is wiped whatever the comparison says. The first is wiped here only on a
    // mismatch; otherwise checked takes it.
    const bool same = first == again;
    wipe_text(again);
    if (!same) {
      wipe_text(first);
      return failed("The two passphrases differ; nothing was written.");
    }
  }
  // A line of just Enter is empty and fails in checked.
  return checked(std::move(first), "What was typed");
}

}  // namespace rackward
