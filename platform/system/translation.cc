// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the text domain and the look-ups in its catalogue.
#include "platform/system/translation.h"

#include <langinfo.h>
#include <libintl.h>
#include <locale.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/terminal/cp437.h"

#ifndef PR2250RC_LOCALEDIR
// Looks up texts in gettext's catalogue and, for the screen, turns the result into CP437 bytes.
// useOperatorLanguage() sets the message locale and then binds the domain to the directory that
// catalogueDirectory() finds; look-ups made before that come back in English. The screen look-ups
// convert from UTF-8, so they need the binding made with kUtf8.
#define PR2250RC_LOCALEDIR "/usr/share/locale"
#endif

namespace platform {
namespace {

// gettext's separator of a context and its text in the catalogue's keys.
constexpr char kContextSeparator = '\004';

std::filesystem::path programDirectory() {
  std::error_code error;
  // The link names the running program whatever the working directory is. A failed read gives an
  // empty path, which sends catalogueDirectory() to the configured directory.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

bool isDirectory(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// The character set of the environment's LC_CTYPE, which the program's own locale
// leaves at "C": without it every letter outside ASCII would print as '?'.
std::string environmentCodeset() {
  const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return {};
  std::string codeset = nl_langinfo_l(CODESET, user);
  freelocale(user);
  return codeset;
}

}  // namespace

std::string catalogueDirectory() {
  const std::filesystem::path dir = programDirectory();
  if (!dir.empty()) {
    if (isDirectory(dir / "locale")) return (dir / "locale").string();
    // A program in /usr/bin gives /usr/share/locale here.
    const std::filesystem::path installed = dir.parent_path() / "share" / "locale";
    if (isDirectory(installed)) return installed.string();
  }
  return PR2250RC_LOCALEDIR;
}

void bindCatalogue(TextEncoding encoding) {
  const std::string dir = catalogueDirectory();
  bindtextdomain(kTextDomain, dir.c_str());
  const std::string codeset = encoding == TextEncoding::kUtf8 ? "UTF-8" : environmentCodeset();
  bind_textdomain_codeset(kTextDomain, codeset.empty() ? nullptr : codeset.c_str());
  textdomain(kTextDomain);
}

void useOperatorLanguage(TextEncoding encoding) {
  std::setlocale(LC_MESSAGES, "");
  bindCatalogue(encoding);
}

const char* translated(const char* english) { return dgettext(kTextDomain, english); }

const char* translatedIn(const char* context, const char* english) {
  // "month" and "May" make the key "month\004May".
  std::string key = std::string(context) + kContextSeparator + english;
  const char* found = dgettext(kTextDomain, key.c_str());
  // Without a translation gettext hands back the key, whose storage is ours.
  return found == key.c_str() ? english : found;
}

std::string screenText(const char* english) { return cp437FromUtf8(translated(english)); }

std::string screenTextIn(const char* context, const char* english) {
  return cp437FromUtf8(translatedIn(context, english));
}

}  // namespace platform
