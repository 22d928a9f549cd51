// SPDX-License-Identifier: GPL-3.0-or-later
// For tests: the messages' language set for a scope, as an operator's environment
// would set it, with the catalogue the build tree holds.
#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/translation.h"

namespace platform {

class ScopedLanguage {
 public:
  // `locale` as in LC_MESSAGES ("nl_NL.UTF-8", "C.UTF-8"); LANGUAGE is unset meanwhile.
  explicit ScopedLanguage(const char* locale) : saved_(std::setlocale(LC_MESSAGES, nullptr)) {
    if (const char* language = std::getenv("LANGUAGE")) savedLanguage_ = language;
    unsetenv("LANGUAGE");
    installed_ = std::setlocale(LC_MESSAGES, locale) != nullptr;
    bindCatalogue(TextEncoding::kUtf8);
  }
  ~ScopedLanguage() {
    std::setlocale(LC_MESSAGES, saved_.c_str());
    if (savedLanguage_) setenv("LANGUAGE", savedLanguage_->c_str(), 1);
  }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

  // False when the system lacks the locale (scripts/setup makes nl_NL.UTF-8).
  bool installed() const { return installed_; }

 private:
  std::string saved_;
  std::optional<std::string> savedLanguage_;
  bool installed_ = false;
};

}  // namespace platform
