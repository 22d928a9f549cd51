// SPDX-License-Identifier: GPL-3.0-or-later
// Texts in the operator's language: gettext's catalogue of the text domain
// "pr2250rc", with English texts as the keys. The language is gettext's choice from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG; without a catalogue for it, English.
#pragma once

#include <string>

namespace platform {

inline constexpr const char* kTextDomain = "pr2250rc";

enum class TextEncoding {
  kUtf8,    // for the console, which turns texts into the screen's CP437 itself
  kLocale,  // for programs that print them: the locale's character set
};

// Takes the messages' language from the environment (LC_MESSAGES only: numbers and
// character classes stay as they are) and binds the catalogue.
void useOperatorLanguage(TextEncoding encoding);

// Binds the text domain to catalogueDirectory() without touching the locale.
void bindCatalogue(TextEncoding encoding);

// Where the catalogues are: beside the program in its build tree (<dir>/locale),
// else the installed tree it sits in (<dir>/../share/locale), else the directory
// the build was configured to install them in.
[[nodiscard]] std::string catalogueDirectory();

// `english` in the operator's language; `english` itself without a translation.
// The pointer stays valid for the run of the program.
// Checked by the compiler as a printf format where it is used as one.
[[nodiscard, gnu::format_arg(1)]] const char* translated(const char* english);
// The same for a text that needs a context to tell it apart ("month", "May").
[[nodiscard]] const char* translatedIn(const char* context, const char* english);

// Marks a text for translation where a table defines it; it is translated where used,
// with translatedIn() or screenTextIn() and the same context.
constexpr const char* translatableIn(const char* /*context*/, const char* english) {
  return english;
}

// A translated text as the CP437 bytes the screen draws.
[[nodiscard]] std::string screenText(const char* english);
[[nodiscard]] std::string screenTextIn(const char* context, const char* english);

}  // namespace platform
