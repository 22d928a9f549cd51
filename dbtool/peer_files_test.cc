// SPDX-License-Identifier: GPL-3.0-or-later
// Importing files as each peer program writes them, without options: gqrx bookmarks
// tagged by category, CHIRP rows whose mode is in the Mode column (or is FM), SDR++
// exports on one line and EiBi schedules that list a frequency once per broadcast; each
// takes the mode its format carries, and frequencies off the 10 Hz grid are rounded.
#include <gtest/gtest.h>

#include "dbtool/dbtool_fixture.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

// A record takes 121 bytes. The mode is a length byte at offset 0 with its text from offset 1; the
// record n must exist, as nothing here checks the size.
std::string modeOf(const Bytes& file, int n) {
  return std::string(reinterpret_cast<const char*>(file.data() + 121 * n + 1), file[121 * n]);
}
// The frequency is a 32-bit little-endian number of hertz at offset 105, put together byte by byte
// so that neither alignment nor the host's byte order matters.
int32_t frequencyOf(const Bytes& file, int n) {
  const uint8_t* p = file.data() + 121 * n + 105;
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
}
// The comment's length is read from offset 23 and its text starts at 25, not directly after the
// length byte.
std::string commentOf(const Bytes& file, int n) {
  return std::string(reinterpret_cast<const char*>(file.data() + 121 * n + 25), file[121 * n + 23]);
}
std::vector<std::string> modesOf(const Bytes& file) {
  std::vector<std::string> modes;
  for (size_t n = 0; n < file.size() / 121; ++n) modes.push_back(modeOf(file, static_cast<int>(n)));
  return modes;
}

// Runs one input file through several option sets, comparing the report and the modes that end up
// in the database.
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
  // Imports the file once per case, each time into an empty database, so that no case meets
  // frequencies added by the one before.
  void check(const std::string& file, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      writeRecords({});
      // An index from the previous case would describe records that have just been emptied.
      std::filesystem::remove(temp.file("FREQLIST.NDX"));
      std::vector<std::string> options = c.options;
      // Added to every case, so that refused rows are reported while the good ones are still
      // written and their modes can be compared.
      options.push_back("--skip-bad");
      const ToolRun r = importText(file, options);
      std::string err;
      for (size_t at = 0; at < r.err.size();) {
        const size_t end = r.err.find('\n', at);
        std::string line = r.err.substr(at, end - at);
        // The report starts its lines with the path of the temporary file, which the expected
        // texts cannot know. It is cut off where present; a line without it is kept whole and so
        // would show up as a difference.
        const std::string prefix = temp.file("list.in") + ": ";
        if (line.starts_with(prefix)) line = line.substr(prefix.size());
        err += line + "\n";
        at = end + 1;
      }
      std::string options_text;
      for (const std::string& o : c.options) options_text += o + " ";
      EXPECT_EQ(err, c.err) << options_text;
      EXPECT_EQ(modesOf(temp.read("LISTFREQ.HRD")), c.modes) << options_text;
    }
  }
};

TEST_F(PeerFilesTest, GqrxTakesATagThatIsAModeElseItsModulation) {
  // As gqrx 2.15 writes it: users tag by category; the catalogue has no LSB.
  const auto line = [](const char* hertz, const char* modulation, const char* tags) {
    std::string text = std::string(hertz) + "; Name                     ; " + modulation;
    // Pads the modulation to the 20 columns of gqrx's table: "USB" gets 17 spaces. A longer
    // modulation would make the unsigned subtraction wrap, so 20 characters is the limit here.
    text.append(20 - std::string(modulation).size(), ' ');
    return text + ";       2800; " + tags + "\n";
  };
  const std::string file =
      "# Tag name          ;  color\n"
      "Broadcast           ; #00ff00\n"
      "Untagged            ; #c0c0c0\n"
      "Utility             ; #ff0000\n"
      "\n"
      "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n" +
      line("     5505000", "USB", "Utility") + line("     6070000", "AM", "Broadcast,VOLMET") +
      line("     9410000", "AM-Sync", "Untagged") + line("     7040000", "CW-L", "Untagged") +
      line("     3700000", "LSB", "Untagged") + line("    27000000", "Narrow FM", "Untagged");
  const std::string refusals =
      "line 11: refused: the mode LSB is not in the catalogue (--map \"LSB=NAME\" or --mode NAME "
      "gives one)\n"
      "line 12: refused: the receiver cannot receive Narrow FM (--map \"Narrow FM=NAME\" or --mode "
      "NAME gives a mode)\n";
  // Without options, VOLMET wins over AM although it is the second tag, and Utility, being no
  // mode, leaves USB from the modulation. Mapping a tag makes it count as a mode: Untagged=UNKNOWN
  // takes over all four untagged rows, even the two whose AM-Sync and CW-L would have worked.
  // --mode just fills in for the two rows that would be refused. The modes come in input order,
  // with 9410 kHz before 7040 kHz.
  check(file, {{{}, refusals, {"USB", "VOLMET", "AM", "CW"}},
               {{"--map", "Utility=RTTY"}, refusals, {"RTTY", "VOLMET", "AM", "CW"}},
               {{"--map", "Untagged=UNKNOWN"},
                "",
                {"USB", "VOLMET", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN"}},
               {{"--mode", "UNKNOWN"}, "", {"USB", "VOLMET", "AM", "CW", "UNKNOWN", "UNKNOWN"}}});
}

TEST_F(PeerFilesTest, GqrxTagsThatAreNotTheModeAreKeptAsACommentLine) {
  // The modulation is AM in every case, so an expected mode of AM means that no tag named a mode.
  // In the last case the name is empty and the mode takes its place on the first line, ahead of
  // the tags.
  const struct {
    const char* name;
    const char* tags;
    const char* mode;
    std::string comment;
  } cases[] = {
      {"Shannon", "VOLMET", "VOLMET", "Shannon"},
      {"Shannon", "Untagged", "AM", "Shannon"},
      // The mode's tag leads in an export, so only one after others keeps its place.
      {"Shannon", "VOLMET,Utility", "VOLMET", "Shannon\r\nTags: Utility"},
      {"Shannon", "Utility,VOLMET", "VOLMET", "Shannon\r\nTags: Utility,VOLMET"},
      {"Kinloss", "Utility,Weather", "AM", "Kinloss\r\nTags: Utility,Weather"},
      // A name that is the mode stays when tags follow it, so that they are never the name.
      {"VOLMET", "VOLMET", "VOLMET", ""},
      {"VOLMET", "VOLMET,Utility", "VOLMET", "VOLMET\r\nTags: Utility"},
      {"", "Utility", "AM", "AM\r\nTags: Utility"},
  };
  for (const auto& c : cases) {
    const std::string file = std::string("# Tag name          ;  color\n\n") + "5505000; " +
                             c.name + "; AM; 8000; " + c.tags + "\n";
    writeRecords({});
    std::filesystem::remove(temp.file("FREQLIST.NDX"));
    const ToolRun r = importText(file, {"--format", "gqrx"});
    EXPECT_EQ(r.status, 0) << r.err;
    const Bytes records = temp.read("LISTFREQ.HRD");
    // Stops the test here if the row was not imported, since modeOf and commentOf would otherwise
    // read past the end.
    ASSERT_EQ(records.size(), 121u) << c.tags;
    EXPECT_EQ(modeOf(records, 0), c.mode) << c.tags;
    EXPECT_EQ(commentOf(records, 0), c.comment) << c.name << " " << c.tags;
  }
}

TEST_F(PeerFilesTest, GqrxTagsThatDoNotFitTheCommentAreNamedInTheReport) {
  // The whole comment would be 70 bytes of name, 2 for CR LF, 6 for "Tags: " and 15 for
  // "Utility,Weather", which makes the 93 in the message.
  const std::string name(70, 'n');
  const ToolRun r = importText(
      "# Tag name          ;  color\n\n5505000; " + name + "; AM; 8000; Utility,Weather\n",
      {"--format", "gqrx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("line 3: the tags Utility,Weather are not kept: the comment would be 93 "
                       "bytes, over 80\n"),
            std::string::npos)
      << r.err;
  // The tags are dropped as a whole and the name stays complete; the row still counts as imported,
  // with status 0.
  EXPECT_EQ(commentOf(temp.read("LISTFREQ.HRD"), 0), name);
}

TEST_F(PeerFilesTest, ChirpTakesOurMarkThenTheModeColumnThenTheModeOption) {
  // As CHIRP writes its generic CSV (21 columns, CRLF). Row 2 carries our export's mark
  // in Comment; FM and DV are modes the receiver cannot receive; the catalogue has no LSB.
  const std::string head =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
      "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
  // Fills the 21 columns, of which the number, frequency in MHz, mode and comment vary between
  // rows.
  const auto row = [](int n, const char* mhz, const char* mode, const char* comment) {
    return std::to_string(n) + ",Chan," + mhz + ",,0.600000,,88.5,88.5,023,NN,023,Tone->Tone," +
           mode + ",5.00,,50W," + comment + ",,,,\r\n";
  };
  const std::string file = head + row(1, "5.505000", "USB", "") +
                           row(2, "4.209500", "FSK", "NAVTEX") + row(3, "29.600000", "FM", "") +
                           row(4, "7.100000", "DV", "") + row(5, "5.330500", "LSB", "") +
                           row(6, "7.040000", "cw", "keyer") + row(7, "6.070000", "NAM", "") +
                           row(8, "4.210500", "FSK", "");
  const std::string lsb =
      "line 6: refused: the mode LSB is not in the catalogue (--map \"LSB=NAME\" or --mode NAME "
      "gives one)\n";
  const std::string dv =
      "line 5: refused: the receiver cannot receive DV (--map \"DV=NAME\" or --mode NAME gives a "
      "mode)\n";
  // Mapping FM brings back row 3 alone, in its place between NAVTEX and CW, and leaves the other
  // two refusals. --mode gives a mode to all three refused rows but does not touch the five that
  // have one.
  check(file,
        {{{},
          "line 4: refused: the receiver cannot receive FM (--map \"FM=NAME\" or --mode NAME gives "
          "a mode)\n" +
              dv + lsb,
          {"USB", "NAVTEX", "CW", "AM", "RTTY"}},
         {{"--map", "FM=UNKNOWN"}, dv + lsb, {"USB", "NAVTEX", "UNKNOWN", "CW", "AM", "RTTY"}},
         {{"--mode", "UNKNOWN"},
          "",
          {"USB", "NAVTEX", "UNKNOWN", "UNKNOWN", "UNKNOWN", "CW", "AM", "RTTY"}}});
}

// Bookmarks are named in the report by their name, as line numbers would all be 1 in such a file.
TEST_F(PeerFilesTest, SdrppTakesItsModeNumberAndNamesWhatItRefuses) {
  // SDR++ writes the whole export on one line; mode 0 is NFM, 4 USB, 6 LSB.
  writeRecords({fixtures::Record(5505000, "VOLMET")});
  // The four bookmarks cover one outcome each: added as it is, rounded, refused for its mode, and
  // already present. 7074005 Hz rounds up to 7074010, so it does not collide with the 7074000 of
  // the first one.
  const std::string file =
      "{\"bookmarks\":{\"FT8 40m\":{\"bandwidth\":2800.0,\"frequency\":7074000.0,\"mode\":4},"
      "\"Off the grid\":{\"bandwidth\":2800.0,\"frequency\":7074005.0,\"mode\":4},"
      "\"Repeater\":{\"bandwidth\":12500.0,\"frequency\":29600000.0,\"mode\":0},"
      "\"Shannon\":{\"bandwidth\":2800.0,\"frequency\":5505000.0,\"mode\":4}}}";
  const ToolRun r = importText(file, {"--skip-bad"});
  const std::string name = temp.file("list.in") + ": ";
  // The records were written without an index, so the import says it rebuilt one.
  EXPECT_EQ(r.err, rebuiltIndexLine() + name +
                       "bookmark \"Repeater\": the receiver cannot receive NFM (--map \"NFM=NAME\" "
                       "or --mode NAME gives a mode)\n" +
                       name +
                       "bookmark \"Shannon\": 5505000 Hz is already in the database (record 0); "
                       "--replace overwrites it\n");
  EXPECT_EQ(r.out, "added 2, replaced 0, unchanged 1, refused 1, rounded 1\n");
  // The existing record keeps VOLMET although the bookmark at its frequency says USB, because
  // --replace was not given; the two new records follow it.
  EXPECT_EQ(modesOf(temp.read("LISTFREQ.HRD")), (std::vector<std::string>{"VOLMET", "USB", "USB"}));
}

TEST_F(PeerFilesTest, AnEibiScheduleTakesItsModesAndSumsUpItsRepeatedFrequencies) {
  // Seven rows hold four frequencies: 6070 comes three times and 9420 twice, which gives the 3
  // skipped rows. The repeats are not next to each other, so comparing a row with just the one
  // above it would miss them.
  const std::string file =
      "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;"
      "Stop:60;\r\n"
      "6070;0000-0600;;D;Channel 292;G;Eu;r;1;;\r\n"
      "6070;0600-1200;;D;Channel 292;G;Eu;r;1;;\r\n"
      "9420;1800-1900;Mo-Fr;GRC;ERA;S;WEu;;1;;\r\n"
      "6070;1200-2400;;D;Channel 292;G;Eu;r;1;;\r\n"
      "9420;1900-2000;Sa;GRC;ERA;S;WEu;;1;;\r\n"
      "4996;0000-2400;;RUS;RWM;-CW;Eu;;1;;\r\n"
      "10100.8;0000-2400;;D;DWD;-TY;Eu;;1;;\r\n";
  // The first row of a frequency decides its record. The language column gives the mode: -CW
  // becomes CW, -TY becomes RTTY, and the broadcasts in G and S become AM.
  check(file, {{{},
                "3 rows repeat the frequency of an earlier row (a schedule lists a frequency once "
                "per broadcast); skipped\n",
                {"AM", "AM", "CW", "RTTY"}}});
}

TEST_F(PeerFilesTest, FrequenciesOffTheGridAreRoundedUnlessExact) {
  const std::string chirpHead =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
      "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
  // A 5 at the end rounds up, as 7000005 Hz to 7000010. The fraction in the sdrpp case matters:
  // 7000004.6 is nearer to 7000000, but rounding it to whole hertz first would give 7000005 and
  // then 7000010. The chirp frequency is in MHz and the eibi one in kHz, so 15000.003 is 15000003
  // Hz.
  const struct {
    const char* format;
    std::string file;
    int32_t hertz;  // as imported
  } cases[] = {
      {"gqrx",
       "# Tag name          ;  color\n\n"
       "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n"
       "     7000005; Off                      ; AM                  ;      10000; Untagged\n",
       7000010},
      {"sdrpp",
       "{\"bookmarks\":{\"Off\":{\"bandwidth\":2800.0,\"frequency\":7000004.6,\"mode\":2}}}",
       7000000},
      {"chirp",
       chirpHead +
           "1,Off,7.000005,,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,AM,5.00,,50W,,,,,\r\n",
       7000010},
      {"eibi",
       "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
       "Start:60;Stop:60;\r\n15000.003;0000-2400;;USA;WWV;-TS;Am;;1;;\r\n",
       15000000},
  };
  for (const auto& c : cases) {
    writeRecords({});
    std::filesystem::remove(temp.file("FREQLIST.NDX"));
    ToolRun r = importText(c.file, {"--format", c.format});
    EXPECT_EQ(r.out, "added 1, replaced 0, unchanged 0, refused 0, rounded 1\n") << c.format;
    const Bytes records = temp.read("LISTFREQ.HRD");
    ASSERT_EQ(records.size(), 121u) << c.format;
    EXPECT_EQ(frequencyOf(records, 0), c.hertz) << c.format;

    // Starts over from an empty database; otherwise the frequency imported above would still be
    // there for the second run.
    writeRecords({});
    std::filesystem::remove(temp.file("FREQLIST.NDX"));
    // Without --skip-bad, the one refused row keeps the import from writing, hence "would add" in
    // its summary. The comparison starts after the first line of the output.
    r = importText(c.file, {"--format", c.format, "--exact"});
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "would add 0, would replace 0, unchanged 0, refused 1\n")
        << c.format;
    EXPECT_NE(r.err.find("the frequency is not on a 10 Hz step"), std::string::npos) << r.err;
  }
}

TEST_F(PeerFilesTest, AnEibiCommentCutToFitKeepsWholeWordsAndNoStrayLine) {
  // The station fills 78 of the 80 bytes, its CR LF the rest: no character of the
  // details may stand alone as a second line. A station of 68 keeps the details' words
  // that fit.
  const std::string head =
      "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
      "Start:60;Stop:60;\r\n";
  // The second station takes 68 bytes, its CR LF 2 and "0000-2400" 9, which makes 79. The one byte
  // left cannot hold a space and another word, so the comment ends after the time.
  const std::string file = head + "6070;0000-2400;;D;" + std::string(78, 'S') +
                           ";G;Eu;;1;;\r\n"
                           "6080;0000-2400;Mo-Fr;D;" +
                           std::string(68, 'T') + ";G;Eu;;1;;\r\n";
  (void)importText(file);
  const Bytes records = temp.read("LISTFREQ.HRD");
  // Both records must be there before their bytes are read below; the second starts at offset 121.
  ASSERT_EQ(records.size(), 2u * 121);
  // The length is 78, not 80: with no room for details, the line break is left out as well.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(records.data() + 25), records[23]),
            std::string(78, 'S'));
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(records.data() + 121 + 25), records[121 + 23]),
      std::string(68, 'T') + "\r\n0000-2400");
}

TEST_F(PeerFilesTest, AnEmptyFileSaysItHasNoRows) {
  for (const char* format : {"csv", "gqrx", "chirp", "sdrpp", "eibi"}) {
    // An empty text is not valid JSON, so for sdrpp a file without rows is an object whose
    // bookmarks are empty.
    const std::string empty = std::string(format) == "sdrpp" ? "{\"bookmarks\":{}}" : "";
    const ToolRun r = importText(empty, {"--format", format});
    // Having nothing to import is reported but is not a failure, and the summary is still printed
    // with zero counts.
    EXPECT_EQ(r.status, 0) << format;
    EXPECT_EQ(r.err, temp.file("list.in") + ": no rows\n") << format;
    EXPECT_EQ(r.out, "added 0, replaced 0, unchanged 0, refused 0\n") << format;
  }
}

}  // namespace
}  // namespace pr2250::dbtool
