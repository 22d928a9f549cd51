// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the mode catalogue: loading TRANSMIS.MOD and the fatal cases, the look-up
// helpers, and building a catalogue from a list of names.
#include "database/mode_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/object_stream.h"
#include "platform/system/memory_data_dir.h"
#include "platform/system/temp_dir.h"

namespace pr2250 {
namespace {

using Bytes = std::vector<uint8_t>;

// Tests the catalogue functions against file images assembled byte by byte, so that the loader is
// checked independently of the code that writes such files. catalogueFile makes an image, a test
// puts it into a memory or temporary directory, and the fixture's load() keeps the result for the
// look-up helpers. Several tests compare the file with the same image afterwards to show that
// loading and selecting leave it untouched. The last test goes the other way and checks a built
// and stored catalogue against a hand-made image.
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// TRANSMIS.MOD laid out by hand: type 10052, the header, 23-byte (or larger) items.
Bytes catalogueFile(const std::vector<std::pair<std::string, uint16_t>>& modes,
                    uint16_t itemSize = 23, uint16_t typeId = 10052) {
  // Five words come first: type, item size, the number of modes twice, and 10. Seven items of 23
  // bytes and one closing zero byte then give 10 + 161 + 1 = 172 bytes.
  Bytes b;
  put16(b, typeId);
  put16(b, itemSize);
  put16(b, static_cast<uint16_t>(modes.size()));
  put16(b, static_cast<uint16_t>(modes.size()));
  put16(b, 10);
  for (const auto& [name, selected] : modes) {
    Bytes item(itemSize, 0);
    item[0] = static_cast<uint8_t>(name.size());
    std::memcpy(item.data() + 1, name.data(), name.size());
    // A 22-byte item ends at index 21, so writing the selection word would run past its end.
    if (itemSize >= 23) {
      item[21] = static_cast<uint8_t>(selected);
      item[22] = static_cast<uint8_t>(selected >> 8);
    }
    b.insert(b.end(), item.begin(), item.end());
  }
  b.push_back(0);
  return b;
}

// Listed in key order, which the binary search relies on, since catalogueFile writes the items as
// they come. The selection values 0, 1 and 2 tell a nonzero test from a comparison with 1.
const std::vector<std::pair<std::string, uint16_t>> kModes = {
    {"AM", 0}, {"CW", 1}, {"FAX", 0}, {"LSB", 0}, {"RTTY", 0}, {"UNKNOWN", 0}, {"USB", 2}};

class ModeCatalogueTest : public ::testing::Test {
 protected:
  // Loads the catalogue from `from` as the console does; whether it could.
  bool load(platform::DataDir& from) {
    // The assignment frees the catalogue of an earlier load, also when this one fails and leaves
    // null.
    catalogue = LoadModeCatalogue(from);
    return catalogue != nullptr;
  }
  platform::MemoryDataDir dir;
  std::unique_ptr<StringKeyCollection> catalogue;
};

TEST_F(ModeCatalogueTest, LoadsTheCatalogueWithItsSelections) {
  // Stored in lower case and loaded by its upper-case name, so the directory's look-up has to
  // ignore case.
  dir.put("transmis.mod", catalogueFile(kModes));
  ASSERT_TRUE(load(dir));
  EXPECT_EQ(ModeCount(catalogue.get()), 7);
  EXPECT_EQ(ModeNameAt(catalogue.get(), 0), "AM");
  EXPECT_TRUE(ModeSelectedAt(catalogue.get(), 1));
  EXPECT_TRUE(ModeSelectedAt(catalogue.get(), 6));  // any nonzero word
  EXPECT_FALSE(ModeSelectedAt(catalogue.get(), 0));
  EXPECT_TRUE(dir.exists("TRANSMIS.MOD"));  // never deleted or written
  EXPECT_EQ(dir.contents("TRANSMIS.MOD"), catalogueFile(kModes));
}

TEST_F(ModeCatalogueTest, FindIsExactAndGivesWhereANameBelongs) {
  dir.put("TRANSMIS.MOD", catalogueFile(kModes));
  ASSERT_TRUE(load(dir));
  struct Case {
    const char* name;
    bool found;
    int position;
  } cases[] = {{"CW", true, 1}, {"cw", false, 7},     {"C", false, 1},  {"CW ", false, 2},
               {"", false, 0},  {"UNKNOWN", true, 5}, {"ZZ", false, 7}, {"RTTY", true, 4}};
  // A lower-case c (0x63) is above every upper-case letter, so "cw" belongs at the end, 7. "C"
  // sorts before "CW" as its prefix, and "CW " directly after it, at 2.
  for (const Case& c : cases) {
    const FindResult r = FindMode(catalogue.get(), c.name);
    EXPECT_EQ(r.found, c.found) << c.name;
    EXPECT_EQ(r.position, c.position) << c.name;
  }
}

TEST_F(ModeCatalogueTest, SelectionsChangeInMemoryOnly) {
  dir.put("TRANSMIS.MOD", catalogueFile(kModes));
  ASSERT_TRUE(load(dir));
  SetModeSelectedAt(catalogue.get(), 0, true);
  SetModeSelectedAt(catalogue.get(), 6, false);
  // There is no position 99; the call must change nothing.
  SetModeSelectedAt(catalogue.get(), 99, true);
  EXPECT_EQ(ModeAt(catalogue.get(), 0).Selected, 1);
  EXPECT_EQ(ModeAt(catalogue.get(), 6).Selected, 0);
  EXPECT_EQ(ModeNameAt(catalogue.get(), 99), "");
  EXPECT_EQ(dir.contents("TRANSMIS.MOD"), catalogueFile(kModes));
}

TEST_F(ModeCatalogueTest, LargerItemsAreAcceptedAndReadForTheirFirst23Bytes) {
  dir.put("TRANSMIS.MOD", catalogueFile(kModes, 30));
  ASSERT_TRUE(load(dir));
  EXPECT_EQ(ModeNameAt(catalogue.get(), 1), "CW");
  EXPECT_TRUE(ModeSelectedAt(catalogue.get(), 1));
}

TEST_F(ModeCatalogueTest, UnusableFileIsAVitalFileMissing) {
  Bytes cut = catalogueFile(kModes);
  // Cutting 30 of the 172 bytes leaves 142, which ends inside the sixth item although the header
  // still promises seven.
  cut.resize(cut.size() - 30);
  struct Case {
    const char* what;
    Bytes file;
    bool present = true;
    bool readOnly = false;
  } cases[] = {
      {"missing", {}, false},
      {"short", cut},
      {"foreign type", catalogueFile(kModes, 23, 4711)},
      {"an index", catalogueFile(kModes, 23, 10051)},
      {"first word 0", Bytes{0, 0, 23, 0}},
      {"item size below 23", catalogueFile(kModes, 22)},
      {"empty file", Bytes{}},
      {"read-only", catalogueFile(kModes), true, true},
  };
  // Most images are complete except for one changed value: the type word, or an item size one byte
  // below the minimum. With a first word of 0, getObject returns null without reading on.
  for (const Case& c : cases) {
    // A new directory for each case keeps a file of the previous one from being found in the
    // "missing" case.
    platform::MemoryDataDir fresh;
    if (c.present) fresh.put("TRANSMIS.MOD", c.file, c.readOnly);
    EXPECT_FALSE(load(fresh)) << c.what;
    EXPECT_EQ(catalogue, nullptr) << c.what;
    EXPECT_EQ(ModeCount(catalogue.get()), 0) << c.what;
  }
}

TEST_F(ModeCatalogueTest, ReadOnlyFileOnDiskIsRefusedButReadByTheTools) {
  platform::TempDir temp;
  temp.write("transmis.mod", catalogueFile(kModes));
  platform::RealDataDir real(temp.path());
  EXPECT_TRUE(load(real));
  temp.makeReadOnly("transmis.mod");
  EXPECT_FALSE(load(real));
  // The tools read it all the same.
  catalogue = ReadModeCatalogue(real);
  // The refused load just before left the catalogue null, so a non-null pointer can only come from
  // ReadModeCatalogue.
  ASSERT_NE(catalogue, nullptr);
  EXPECT_EQ(ModeNameAt(catalogue.get(), 1), "CW");
  EXPECT_EQ(temp.read("transmis.mod"), catalogueFile(kModes));
}

TEST(ModeNames, ListsThatCannotBeACatalogueAreExplained) {
  const std::vector<std::string> good = {"USB", "LSB", "AM", "CW", "RTTY", "FAX", "UNKNOWN"};
  EXPECT_EQ(CheckModeNames(good), "");
  struct Case {
    std::string replacement;  // replaces "FAX"
    const char* complaint;
  } cases[] = {
      {"", "empty"},
      {"A-NAME-OF-21-LETTERS", ""},
      {"A-NAME-OF-21-LETTERSX", "longer than 20"},
      {"fax", "upper case"},
      {"FAX ", "blank"},
      {"F\tX", "printable"},
      {"USB", "twice"},
  };
  // Despite its wording, "A-NAME-OF-21-LETTERS" has exactly 20 characters and must pass; the X
  // makes it 21.
  for (const Case& c : cases) {
    std::vector<std::string> names = good;
    names[5] = c.replacement;
    const std::string complaint = CheckModeNames(names);
    // An empty complaint marks a list that must be accepted. It needs its own branch because
    // find("") succeeds in any string and would prove nothing.
    if (std::string(c.complaint).empty()) {
      EXPECT_EQ(complaint, "") << c.replacement;
    } else {
      EXPECT_NE(complaint.find(c.complaint), std::string::npos)
          << c.replacement << ": " << complaint;
    }
  }
  std::vector<std::string> noUnknown = good;
  // There are still seven valid names, so only the absence of UNKNOWN can be the complaint.
  noUnknown[6] = "PSK31";
  EXPECT_NE(CheckModeNames(noUnknown).find("UNKNOWN"), std::string::npos);
  EXPECT_NE(CheckModeNames({"UNKNOWN", "USB"}).find("seven"), std::string::npos);
}

TEST_F(ModeCatalogueTest, BuiltCatalogueIsSortedByByteValueAndReadsBack) {
  auto built = BuildModeCatalogue({"USB", "UNKNOWN", "CW", "RTTY", "LSB", "FAX", "AM"});
  ASSERT_EQ(built->count(), 7);
  {
    // The inner block ends the stream's life before the file is read: its destructor writes out
    // the buffer and commits the new file.
    ObjectStream out(dir, "TRANSMIS.MOD", ObjectStream::Mode::kCreate);
    out.putObject(built.get());
  }
  EXPECT_EQ(
      dir.contents("TRANSMIS.MOD"),
      catalogueFile(
          {{"AM", 0}, {"CW", 0}, {"FAX", 0}, {"LSB", 0}, {"RTTY", 0}, {"UNKNOWN", 0}, {"USB", 0}}));
  ASSERT_TRUE(load(dir));
  std::vector<std::string> names;
  for (int i = 0; i < ModeCount(catalogue.get()); ++i)
    names.push_back(ModeNameAt(catalogue.get(), i));
  EXPECT_EQ(names, (std::vector<std::string>{"AM", "CW", "FAX", "LSB", "RTTY", "UNKNOWN", "USB"}));
}

}  // namespace
}  // namespace pr2250
