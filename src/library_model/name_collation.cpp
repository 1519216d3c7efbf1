// The collator over ICU, the library behind the window's own.
#include "library_model/name_collation.hpp"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace rackward {
namespace {

// The user's locale as a web page's default: the POSIX locale of a bare environment reads as
// English (United States), as the window's script engine takes it.
std::string default_locale() {
  const std::string locale = uloc_getDefault();
  if (locale.empty() || locale == "en_US_POSIX" || locale == "c" || locale == "C") return "en_US";
  return locale;
}

}  // namespace

NameCollator::NameCollator(std::string_view locale) {
  const auto name = locale.empty() ? default_locale() : std::string(locale);
  UErrorCode status = U_ZERO_ERROR;
  collator_ = ucol_open(name.c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    collator_ = ucol_open("", &status);  // the root order, which every ICU holds
  }
}

NameCollator::~NameCollator() {
  if (collator_ != nullptr) ucol_close(collator_);
}

int NameCollator::compare(std::string_view left, std::string_view right) const {
  if (collator_ == nullptr) return left.compare(right);
  UErrorCode status = U_ZERO_ERROR;
  const auto order = ucol_strcollUTF8(collator_, left.data(), static_cast<int32_t>(left.size()), right.data(),
                                      static_cast<int32_t>(right.size()), &status);
  if (U_FAILURE(status)) return left.compare(right);
  return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
}

}  // namespace rackward
