// SPDX-License-Identifier: GPL-3.0-or-later
// Importing files as each peer program writes them: gqrx bookmarks tagged by category,
// CHIRP rows whose mode is in the Mode column (or is FM), SDR++ exports on one line and
// EiBi schedules that list a frequency once per broadcast.
#include <gtest/gtest.h>

#include "dbtool/dbtool_fixture.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

// Feeds the import command with lists laid out the way other programs write them, and checks which
// mode each row ends up with and what is reported about the rest. The tests describe their
// expectations as cases, and check runs the same list once per case with different options, each
// time on an empty database. The modes are read straight from the 121-byte records, where a length
// byte is followed by the text, so record order is checked along with them.
std::string modeOf(const Bytes& file, int n) {
  return std::string(reinterpret_cast<const char*>(file.data() + 121 * n + 1), file[121 * n]);
}
std::vector<std::string> modesOf(const Bytes& file) {
  std::vector<std::string> modes;
  // The file has no count of its own that is used here: the number of records is its size divided
  // by 121.
  for (size_t n = 0; n < file.size() / 121; ++n) modes.push_back(modeOf(file, static_cast<int>(n)));
  return modes;
}

class PeerFilesTest : public DbToolTest {
 protected:
  void SetUp() override {
    DbToolTest::SetUp();
    writeRecords({});
  }
  struct Case {
    std::vector<std::string> options;
    std::string err;                 // the report, each line after the file's name
    std::vector<std::string> modes;  // of the records written, in file order
  };
  void check(const std::string& file, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // Each case starts without records and without an index, or the rows written by the case
      // before would count as already in the database.
      writeRecords({});
      std::filesystem::remove(temp.file("FREQLIST.NDX"));
      std::vector<std::string> options = c.options;
      // Added to every case so that the accepted rows are written even when others are refused;
      // one run then shows both the report and the records.
      options.push_back("--skip-bad");
      const ToolRun r = importText(file, options);
      std::string err;
      for (size_t at = 0; at < r.err.size();) {
        const size_t end = r.err.find('\n', at);
        std::string line = r.err.substr(at, end - at);
        const std::string prefix = temp.file("list.in") + ": ";
        // The folder's path is not known when the expectations are written, so it is cut off. A
        // line without the prefix is kept as it is and still compared.
        if (line.starts_with(prefix)) line = line.substr(prefix.size());
        err += line + "\n";
        at = end + 1;
      }
      std::string options_text;
      for (const std::string& o : c.options) options_text += o + " ";
      // The options are attached to the failure message because several cases share this line.
      EXPECT_EQ(err, c.err) << options_text;
      EXPECT_EQ(modesOf(temp.read("LISTFREQ.HRD")), c.modes) << options_text;
    }
  }
};

// The Modulation column does not set the mode: Shannon says USB and still gets UNKNOWN from
// --mode. A tag that names a catalogue mode comes before the option, even as the second tag, as
// VOLMET does after Broadcast.
TEST_F(PeerFilesTest, GqrxTagsThatNameNoModeTakeTheModeOption) {
  // As gqrx 2.15 writes it: users tag by category.
  const std::string file =
      "# Tag name          ;  color\n"
      "Broadcast           ; #00ff00\n"
      "Untagged            ; #c0c0c0\n"
      "Utility             ; #ff0000\n"
      "\n"
      "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n"
      "     5505000; Shannon VOLMET           ; USB                 ;       2800; Utility\n"
      "     6070000; Channel 292              ; AM                  ;      10000; "
      "Broadcast,VOLMET\n"
      "     9410000; BBC WS                   ; AM                  ;      10000; Untagged\n";
  // Without --mode the two failing rows get different messages: Utility is a tag that names no
  // mode, while Untagged counts as having no tag at all. Renaming Utility with --map turns the
  // category into a mode and rescues only that row.
  check(file,
        {{{"--mode", "UNKNOWN"}, "", {"UNKNOWN", "VOLMET", "UNKNOWN"}},
         {{},
          "line 7: refused: no tag (Utility) is a mode of the catalogue (--mode NAME gives one)\n"
          "line 9: refused: no mode (--mode NAME gives one)\n",
          {"VOLMET"}},
         {{"--map", "Utility=RTTY"},
          "line 9: refused: no mode (--mode NAME gives one)\n",
          {"RTTY", "VOLMET"}}});
}

TEST_F(PeerFilesTest, ChirpTakesOurMarkThenTheModeColumnThenTheModeOption) {
  // As CHIRP writes its generic CSV (21 columns, CRLF). Row 2 carries our export's mark
  // in Comment; FM and DV are modes the receiver cannot receive; the catalogue has no LSB.
  const std::string head =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
      "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
  const auto row = [](int n, const char* mhz, const char* mode, const char* comment) {
    return std::to_string(n) + ",Chan," + mhz + ",,0.600000,,88.5,88.5,023,NN,023,Tone->Tone," +
           mode + ",5.00,,50W," + comment + ",,,,\r\n";
  };
  // Row 2 takes NAVTEX from its comment although the Mode column says FSK. In row 6 the comment
  // "keyer" names no mode, so the column decides, and "cw" is stored as CW.
  const std::string file = head + row(1, "5.505000", "USB", "") +
                           row(2, "4.209500", "FSK", "NAVTEX") + row(3, "29.600000", "FM", "") +
                           row(4, "7.100000", "DV", "") + row(5, "5.330500", "LSB", "") +
                           row(6, "7.040000", "cw", "keyer");
  // FM and DV are named in their refusals so that the user knows what to map, whereas LSB is
  // reported as no mode. Mapping FM rescues row 3 alone; --mode fills in rows 3, 4 and 5 but
  // leaves the rows that already have a mode untouched.
  check(file,
        {{{},
          "line 4: refused: the receiver cannot receive FM (--map FM=NAME or --mode NAME gives a "
          "mode)\n"
          "line 5: refused: the receiver cannot receive DV (--map DV=NAME or --mode NAME gives a "
          "mode)\n"
          "line 6: refused: no mode (--mode NAME gives one)\n",
          {"USB", "NAVTEX", "CW"}},
         {{"--map", "FM=UNKNOWN"},
          "line 5: refused: the receiver cannot receive DV (--map DV=NAME or --mode NAME gives a "
          "mode)\n"
          "line 6: refused: no mode (--mode NAME gives one)\n",
          {"USB", "NAVTEX", "UNKNOWN", "CW"}},
         {{"--mode", "UNKNOWN"}, "", {"USB", "NAVTEX", "UNKNOWN", "UNKNOWN", "UNKNOWN", "CW"}}});
}

TEST_F(PeerFilesTest, ARefusedSdrppBookmarkIsNamed) {
  // SDR++ writes the whole export on one line.
  writeRecords({fixtures::Record(5505000, "VOLMET")});
  const std::string file =
      "{\"bookmarks\":{\"FT8 40m\":{\"bandwidth\":2800.0,\"frequency\":7074000.0,\"mode\":4},"
      "\"Off the grid\":{\"bandwidth\":2800.0,\"frequency\":7074005.0,\"mode\":4},"
      "\"Shannon\":{\"bandwidth\":2800.0,\"frequency\":5505000.0,\"mode\":4}}}";
  const ToolRun r = importText(file, {"--mode", "USB", "--skip-bad"});
  const std::string name = temp.file("list.in") + ": ";
  EXPECT_EQ(r.err, name + "bookmark \"Off the grid\": the frequency is not on a 10 Hz step\n" +
                       name +
                       "bookmark \"Shannon\": 5505000 Hz is already in the database (record 0); "
                       "--replace overwrites it\n");
  // One bookmark for each outcome: 7,074,000 Hz is added, 7,074,005 Hz is off the 10 Hz step, and
  // 5,505,000 Hz is record 0 already.
  EXPECT_EQ(r.out, "added 1, replaced 0, unchanged 1, refused 1\n");
}

// Five rows hold two frequencies, 6070 three times and 9420 twice, which leaves 5 - 2 = 3 repeats.
// They are counted in one line because a full schedule would otherwise produce a line for every
// further broadcast.
TEST_F(PeerFilesTest, AnEibiScheduleSumsUpItsRepeatedFrequenciesInOneLine) {
  const std::string file =
      "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;"
      "Stop:60;\r\n"
      "6070;0000-0600;;D;Channel 292;G;Eu;r;1;;\r\n"
      "6070;0600-1200;;D;Channel 292;G;Eu;r;1;;\r\n"
      "9420;1800-1900;Mo-Fr;GRC;ERA;S;WEu;;1;;\r\n"
      "6070;1200-2400;;D;Channel 292;G;Eu;r;1;;\r\n"
      "9420;1900-2000;Sa;GRC;ERA;S;WEu;;1;;\r\n";
  // Two records remain, one for each frequency, and both take the mode from the option.
  check(file, {{{"--mode", "AM"},
                "3 rows repeat the frequency of an earlier row (a schedule lists a frequency once "
                "per broadcast); skipped\n",
                {"AM", "AM"}}});
}

}  // namespace
}  // namespace pr2250::dbtool
