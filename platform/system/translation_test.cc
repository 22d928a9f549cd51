// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue the build tree holds: the Dutch texts byte for byte under an nl
// locale, English under any other, and English where a text has no translation.
#include "platform/system/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system/scoped_language.h"

namespace platform {
namespace {

// Checks the look-ups against the catalogue of the build tree, with one table serving both
// directions: under the Dutch locale each row must give its Dutch text, under the C locales its
// English key. A row passes through screenTextOf(), so the CP437 conversion is tested along with
// gettext. A ScopedLanguage comes before the look-ups of each language test, and installed() is
// asserted first, since a missing locale would otherwise show up as wrong texts.
struct Text {
  const char* context;  // nullptr: none
  const char* english;
  const char* dutch;
};

// Every text the Dutch catalogue gives, as the DOS console showed it.
constexpr Text kDutch[] = {
    {nullptr, "The record has changed.", "Record is gewijzigd."},
    {nullptr, "Save the changes?", "Wijzigingen bewaren ?"},
    {nullptr, "This frequency is already in the database.",
     "De frequentie komt in het bestand reeds voor."},
    {nullptr, "Overwrite the old record?", "Oude frequentie overschrijven ?."},
    {nullptr, "Keep the old comment?", "Oude commentaar overnemen ?"},
    {nullptr, "Cannot make a new record", "Kan geen nieuw record aanmaken"},
    {nullptr, "The number must be between {min} and {max}.",
     "Getal moet tussen {min} en {max} liggen."},
    {"month", "Jan", "jan"},
    {"month", "Feb", "feb"},
    {"month", "Mar", "mrt"},
    {"month", "Apr", "apr"},
    {"month", "May", "mei"},
    {"month", "Jun", "jun"},
    {"month", "Jul", "jul"},
    {"month", "Aug", "aug"},
    {"month", "Sep", "sep"},
    {"month", "Oct", "okt"},
    {"month", "Nov", "nov"},
    {"month", "Dec", "dec"},
};

std::string screenTextOf(const Text& t) {
  return t.context != nullptr ? screenTextIn(t.context, t.english) : screenText(t.english);
}

TEST(TranslationTest, TheBuildTreeHoldsTheCatalogue) {
  const std::filesystem::path dir = catalogueDirectory();
  // catalogueDirectory() falls back to other directories, so the path is printed to show which one
  // it chose.
  EXPECT_TRUE(std::filesystem::exists(dir / "nl" / "LC_MESSAGES" / "pr2250rc.mo")) << dir;
}

TEST(TranslationTest, UnderADutchLocaleTheTextsAreTheDutchBytes) {
  const ScopedLanguage dutch("nl_NL.UTF-8");
  ASSERT_TRUE(dutch.installed()) << "the locale nl_NL.UTF-8 is missing: run scripts/setup";
  for (const Text& t : kDutch) EXPECT_EQ(screenTextOf(t), t.dutch) << t.english;
}

TEST(TranslationTest, UnderOtherLocalesTheTextsAreEnglish) {
  for (const char* locale : {"C", "C.UTF-8"}) {
    const ScopedLanguage other(locale);
    ASSERT_TRUE(other.installed()) << locale;
    // The case matters for the months: "Jan" must stay "Jan" here, while Dutch gives "jan".
    for (const Text& t : kDutch) EXPECT_EQ(screenTextOf(t), t.english) << locale;
  }
}

TEST(TranslationTest, ATextWithoutTranslationStaysAsItIs) {
  const ScopedLanguage dutch("nl_NL.UTF-8");
  ASSERT_TRUE(dutch.installed());
  const char* english = "No such text in any catalogue";
  // On two char pointers EXPECT_EQ compares addresses, so the very argument must come back, not a
  // copy.
  EXPECT_EQ(translated(english), english);
  // Again by address: a pointer into the temporary key would fail here, even if its text looked
  // right.
  EXPECT_EQ(translatedIn("month", english), english);
  // "May" has a Dutch text under "month" only, so another context must miss it.
  EXPECT_STREQ(translatedIn("not a month", "May"), "May") << "the context tells texts apart";
}

}  // namespace
}  // namespace platform
