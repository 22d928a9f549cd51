// SPDX-License-Identifier: GPL-3.0-or-later
// The traded formats, from files laid out by their published layouts: gqrx bookmarks,
// EiBi schedules, CHIRP's two CSV headers and SDR++ exports, read and written; and the
// list's visible text.
#include "dbtool/formats.h"

#include <gtest/gtest.h>

#include "dbtool/dbtool_fixture.h"
#include "dbtool/source_rows.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

// Receiver mode, filter and AGC words and the BFO of record n of a record file.
struct Panel {
  int32_t frequency;
  uint16_t mode, filter;
  // Lets EXPECT_EQ compare frequency, mode and filter in one go.
  bool operator==(const Panel&) const = default;
};
// A record takes 121 bytes and its panel data starts at byte 105: the frequency in 4 bytes, low
// byte first, then the mode at 113 and the filter at 115. For n = 1 the panel starts at byte 226.
// There is no bounds check, so a test must assert the file size before it calls this or the two
// helpers below.
Panel panelOf(const Bytes& file, int n) {
  const uint8_t* p = file.data() + 121 * n + 105;
  return {static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24)),
          static_cast<uint16_t>(p[8] | (p[9] << 8)), static_cast<uint16_t>(p[10] | (p[11] << 8))};
}
// The mode is a counted string: its length in byte 0 of the record, its text from byte 1.
std::string modeOf(const Bytes& file, int n) {
  return std::string(reinterpret_cast<const char*>(file.data() + 121 * n + 1), file[121 * n]);
}
// The comment's length is in byte 23 and its text starts at byte 25. One length byte is enough for
// the 80 characters a comment can hold.
std::string commentOf(const Bytes& file, int n) {
  return std::string(reinterpret_cast<const char*>(file.data() + 121 * n + 25), file[121 * n + 23]);
}

class FormatsTest : public DbToolTest {
 protected:
  // The base class goes first because it prepares the directory that the record file is written
  // to. Starting with no records makes the record numbers in the import tests count from 0.
  void SetUp() override {
    DbToolTest::SetUp();
    writeRecords({});
  }
};

// The bookmarks file as gqrx writes it.
constexpr const char* kGqrxFile =
    "# Tag name          ;  color\n"
    "Untagged            ; #c0c0c0\n"
    "Utility             ; #ff0000\n"
    "\n"
    "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n"
    "     5505000; Shannon VOLMET           ; USB                 ;       2800; Utility\n"
    "     9410000; BBC WS                   ; AM                  ;      10000; Untagged\n"
    "     7000000; broken line\n";

// The tag Utility becomes VOLMET through --map, while Untagged has no mapping and ends up as AM.
// The last line has only two fields and must be refused without stopping the two good ones.
TEST_F(FormatsTest, GqrxBookmarksImportWithTagsAsModes) {
  const ToolRun r =
      importText(kGqrxFile, {"--map", "Utility=VOLMET", "--mode", "AM", "--skip-bad"});
  // Status 1 reports the refused line even though --skip-bad lets the rest be imported.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, temp.file("list.in") + ": line 8: refused: not the 5 fields of a bookmark\n");
  const Bytes file = temp.read("LISTFREQ.HRD");
  ASSERT_EQ(file.size(), 2u * 121);
  EXPECT_EQ(modeOf(file, 0), "VOLMET");
  EXPECT_EQ(commentOf(file, 0), "Shannon VOLMET");
  EXPECT_EQ(panelOf(file, 0), (Panel{5505000, 0, 3}));  // USB; 2800 Hz needs 8.0 kHz
  EXPECT_EQ(modeOf(file, 1), "AM");
  EXPECT_EQ(panelOf(file, 1), (Panel{9410000, 2, 3}));
}

// The first entry takes its name from the first comment line only; the second has no comment, so
// its mode serves as the name. The tag section is sorted, hence AM before VOLMET although the
// bookmarks run by frequency.
TEST_F(FormatsTest, GqrxExportHasTheTagSectionAndPaddedColumns) {
  writeRecords({fixtures::Record(5505000, "VOLMET", 0, "Shannon VOLMET\r\nEvery 5 min"),
                fixtures::Record(9410000, "AM", 0, "")});
  // Record 0: ISB (written as USB) with the 1.2 kHz filter.
  Bytes records = temp.read("LISTFREQ.HRD");
  // Byte 113 is the low byte of the mode (105 + 8) and byte 115 that of the filter (105 + 10).
  // Filter 2 must come out as a bandwidth of 1200.
  records[113] = 3;
  records[115] = 2;
  temp.write("LISTFREQ.HRD", records);
  const ToolRun r = run({"export", "--format", "gqrx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "# Tag name          ;  color\n"
            "AM                  ; #c0c0c0\n"
            "VOLMET              ; #c0c0c0\n"
            "\n"
            "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n"
            "     5505000; Shannon VOLMET           ; USB                 ;       1200; VOLMET\n"
            "     9410000; AM                       ; AM                  ;        100; AM\n");
}

TEST_F(FormatsTest, EibiScheduleImportsStationTimeDaysLanguageAndTarget) {
  // Ten characters more than a comment holds, so the station name is cut at 80 and leaves no room
  // for the line with time and target.
  const std::string station(90, 'S');
  // The literal is split after \xF1 because a hex escape takes every hex digit that follows, and
  // the "a" would become part of it. The same holds for \xA4 in the expected comment below.
  const std::string file =
      "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;"
      "Stop:60;\r\n"
      "6070;0000-2400;;D;Channel 292;G;Eu;r;1;;\r\n"
      "9420.5;1800-1900;Mo-Fr;GRC;Radio Espa\xF1"
      "a;S,E;WEu;;1;0107;3108\r\n"
      "4996;0000-2400;;RUS;RWM Moscow;-CW;Eu;;1;;\r\n"
      "5000;0000-2400;;USA;" +
      station +
      ";-TS;Am;;1;;\r\n"
      "6070;1000-1100;Sa;D;Later on the same frequency;G;Eu;;1;;\r\n"
      "6080.005;0000-2400;;X;Off the step;E;Eu;;1;;\r\n"
      "short;row\r\n";
  const ToolRun r = importText(file, {"--mode", "AM", "--skip-bad"});
  EXPECT_EQ(r.status, 1);
  const std::string name = temp.file("list.in") + ": ";
  EXPECT_EQ(r.err, name + "line 8: refused: fewer than the 11 fields of a schedule row\n" + name +
                       "1 row repeats the frequency of an earlier row (a schedule lists a "
                       "frequency once per broadcast); skipped\n");
  const Bytes records = temp.read("LISTFREQ.HRD");
  // Seven rows less the repeated 6070 and the short one leave five records.
  ASSERT_EQ(records.size(), 5u * 121);
  // The empty days field leaves no gap in the second line, and the country and remarks columns are
  // not kept.
  EXPECT_EQ(commentOf(records, 0), "Channel 292\r\n0000-2400 G Eu");
  EXPECT_EQ(commentOf(records, 1),
            "Radio Espa\xA4"
            "a\r\n1800-1900 Mo-Fr S,E WEu");  // CP437 n-tilde
  EXPECT_EQ(panelOf(records, 1), (Panel{9420500, 2, 3}));
  EXPECT_EQ(panelOf(records, 2), (Panel{4996000, 4, 1}));  // -CW: CW, 0.3 kHz
  EXPECT_EQ(commentOf(records, 3), std::string(80, 'S'));
  // 6080.005 kHz is 6080005 Hz, halfway between two steps, and goes up to 6080010.
  EXPECT_EQ(panelOf(records, 4), (Panel{6080010, 2, 3}));  // rounded to the 10 Hz step
}

// The longer header has 21 columns with Mode in 13th place, the shorter one 17 with Mode in 11th,
// so reading by position would fail on one of them. The quoted fields also check a comma inside a
// name and doubled quotes inside a comment.
TEST_F(FormatsTest, ChirpCsvOfBothHeadersImportsByColumnName) {
  const std::string file21 =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
      "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n"
      "1,\"FT8, 40m\",7.074000,,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,USB,5.00,,None,\"say "
      "\"\"hi\"\"\",,,,\r\n"
      "2,NAVTEX,4.209500,,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FSK,5.00,,None,NAVTEX,,,,\r\n";
  // UNKNOWN must not appear in the result: each row gives its own mode, and --mode is only the
  // fallback.
  const ToolRun r21 = importText(file21, {"--mode", "UNKNOWN"});
  EXPECT_EQ(r21.status, 0) << r21.err;
  const std::string file17 =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
      "Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL\r\n"
      "1,60m CH1,5.330500,,0.600000,,88.5,88.5,023,NN,USB,5.00,,,,,\r\n";
  const ToolRun r17 = importText(file17, {"--mode", "USB"});
  EXPECT_EQ(r17.status, 0) << r17.err;

  const Bytes records = temp.read("LISTFREQ.HRD");
  // The second import adds to the first, giving 2 + 1 records, so the 60m row is record 2.
  ASSERT_EQ(records.size(), 3u * 121);
  // The comment is not a mode: it stays a comment, and the Mode column, a catalogue
  // mode, is the mode.
  EXPECT_EQ(modeOf(records, 0), "USB");
  EXPECT_EQ(commentOf(records, 0), "FT8, 40m\r\nsay \"hi\"");
  EXPECT_EQ(panelOf(records, 0), (Panel{7074000, 0, 3}));
  EXPECT_EQ(modeOf(records, 1), "NAVTEX");  // the comment names a mode: it is the mode
  EXPECT_EQ(commentOf(records, 1), "");     // as we name an entry without a comment
  EXPECT_EQ(panelOf(records, 1), (Panel{4209500, 5, 2}));
  EXPECT_EQ(panelOf(records, 2), (Panel{5330500, 0, 3}));
}

// The panel mode is AM while the entry's mode is RTTY, so the Mode column alone would lose RTTY.
// The export puts it in the Comment column, and the import must take it from there.
TEST_F(FormatsTest, ChirpExportRoundTripsFrequencyModeAndName) {
  writeRecords({fixtures::Record(7074000, "RTTY", 0, "FT8, 40m")});
  const ToolRun exported = run({"export", "--format", "chirp"});
  EXPECT_EQ(exported.out,
            "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
            "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n"
            "1,\"FT8, 40m\",7.074000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,AM,5.00,,50W,RTTY,"
            ",,,\r\n");
  // A second directory with its own catalogue and no records shows that the exported file alone
  // carries the entry. The catalogue must list RTTY for the comment to be recognised as a mode.
  platform::TempDir other;
  writeCatalogue(other, {"AM", "CW", "RTTY", "UNKNOWN", "USB", "FAX", "NAVTEX"});
  other.write("LISTFREQ.HRD", {});
  other.write("c.csv", Bytes(exported.out.begin(), exported.out.end()));
  // No --mode is given, so the mode can only come from the file.
  EXPECT_EQ(runIn(other, {"import", other.file("c.csv")}).status, 0);
  const Bytes records = other.read("LISTFREQ.HRD");
  ASSERT_EQ(records.size(), 121u);
  EXPECT_EQ(modeOf(records, 0), "RTTY");
  EXPECT_EQ(commentOf(records, 0), "FT8, 40m");
}

// Both entries have the same name. The export runs by frequency, so 5505000 keeps the plain name
// and 7074000 gets " (2)", although it is record 0.
TEST_F(FormatsTest, SdrppExportAndImport) {
  writeRecords({fixtures::Record(7074000, "RTTY", 0, "FT8 40m"),
                fixtures::Record(5505000, "VOLMET", 0, "FT8 40m")});
  const ToolRun exported = run({"export", "--format", "sdrpp"});
  // Record mode 2 (AM) and filter 0 (0.1 kHz); names made unique, in key order.
  EXPECT_EQ(exported.out,
            "{\"bookmarks\":{\"FT8 40m\":{\"bandwidth\":100.0,\"frequency\":5505000.0,\"mode\":2},"
            "\"FT8 40m (2)\":{\"bandwidth\":100.0,\"frequency\":7074000.0,\"mode\":2}}}\n");

  writeRecords({});
  // The index describes the two records just removed, so it has to go before the import.
  std::filesystem::remove(temp.file("FREQLIST.NDX"));
  const ToolRun r = importText(
      "{\"bookmarks\":{\"FT8 40m\":{\"bandwidth\":2800.0,\"frequency\":7074000.0,\"mode\":4},\n"
      "\"Caf\\u00e9\":{\"bandwidth\":300,\"frequency\":4996000,\"mode\":5},\n"
      "\"bad\":{\"frequency\":1}}}",
      {"--mode", "USB"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, temp.file("list.in") +
                       ": bookmark \"bad\": a bookmark without a number for frequency, "
                       "bandwidth and mode\n");
  // The text is 19 characters long, so the parser meets its end at column 20.
  EXPECT_EQ(importText("{\"bookmarks\":{\"x\":{", {"--mode", "USB"}).err,
            "pr2250rc-db: " + temp.file("list.in") +
                ": line 1, column 20: syntax error while parsing object key - "
                "unexpected end of input; expected string literal (read as sdrpp)\n");
}

// Control bytes print as \x and two hex digits, while 0x82, a CP437 letter, prints as é. Only the
// first comment line is listed.
TEST_F(FormatsTest, ListShowsControlBytesAsEscapes) {
  writeRecords({fixtures::Record(14235670, "RTTY", 0, "a\x01\x1B\x07\x82\r\nsecond line"),
                fixtures::Record(1000, "CW", 0, "")});
  // The index is written by hand to set the scan mark on the RTTY entry. It is in frequency order,
  // the reverse of the record order, so the list shows record 1 first.
  temp.write("FREQLIST.NDX", fixtures::Index({fixtures::Entry(1000, "CW", 0, 1, 0),
                                              fixtures::Entry(14235670, "RTTY", 0, 0, 1)}));
  const ToolRun r = run({"list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "  .  1.000  CW                        1\n"
            "14.235.670  RTTY                      0  scan  a\\x01\\x1B\\x07\u00E9\n");
  EXPECT_EQ(run({"list", "--scan"}).out.find("CW"), std::string::npos);
  // The lower-case "cw" must still select the CW entry, since the mode filter ignores case.
  EXPECT_EQ(run({"list", "--mode", "cw"}).out.find("RTTY"), std::string::npos);
}

// Text is searched in the mode and in all comment lines: "rtty" finds one entry by its mode and
// the other by its second line, which the list does not print. Case and umlauts are ignored, so
// "danemark" finds Dänemark. A number is taken as kHz: 7600 is 400 from 8000 and 600 from 7000, so
// FAX wins.
TEST_F(FormatsTest, ListFindPrintsTheEntriesHoldingTheTextOrTheNearestFrequency) {
  writeRecords({fixtures::Record(14235670, "RTTY", 0, "Wetter D\x84nemark"),
                fixtures::Record(7000000, "CW", 0, "Beacon"),
                fixtures::Record(8000000, "FAX", 0, "second\r\nline holds rtty")});
  const std::string rtty = "14.235.670  RTTY                      0        Wetter Dänemark\n";
  const std::string fax = " 8.000.000  FAX                       2        second\n";
  const std::string cw = " 7.000.000  CW                        1        Beacon\n";
  const struct {
    const char* query;
    std::string out;
  } cases[] = {
      {"rtty", fax + rtty}, {"DÄNE", rtty}, {"danemark", rtty},
      {"7600", fax},        {"7400", cw},   {"99999", rtty},
  };
  for (const auto& c : cases) {
    const ToolRun r = run({"list", "--find", c.query});
    EXPECT_EQ(r.status, 0) << c.query;
    EXPECT_EQ(r.out, c.out) << c.query;
  }
  // A blank query is a usage error with status 2, apart from the status 1 of a search that finds
  // nothing.
  EXPECT_EQ(run({"list", "--find", " "}).status, 2);
}

TEST_F(FormatsTest, ListFindWithoutAMatchSaysSoAndEndsWithStatusOne) {
  writeRecords({fixtures::Record(7000000, "CW", 0, "Beacon")});
  ToolRun r = run({"list", "--find", "nothing"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, rebuiltIndexLine() + "pr2250rc-db: no entry holds \"nothing\"\n");
  // The entry at 7000 kHz is CW, so --mode AM leaves nothing to be near to: the mode filter
  // applies before the nearest frequency is chosen.
  r = run({"list", "--mode", "AM", "--find", "7000"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, rebuiltIndexLine() + "pr2250rc-db: no entry near 7000 kHz\n");
  EXPECT_EQ(run({"list", "--find", "beacon"}).status, 0);
}

// The scale is a power of ten: "7.074" with 6 gives 7074000. In "7.0740001" the seventh decimal is
// dropped and whole turns false. "9999999999999" times a million exceeds the int64_t range and
// must give no value instead of wrapping.
TEST(ParseScaledTest, DecimalsScaleExactly) {
  struct Case {
    const char* text;
    int scale;
    std::optional<int64_t> value;
    bool whole;
  };
  const Case cases[] = {
      {"7.074", 6, 7074000, true},
      {"5", 6, 5000000, true},
      {"6070.5", 3, 6070500, true},
      {"66.66", 3, 66660, true},
      {"7.0740001", 6, 7074000, false},
      {"-10", 0, -10, true},
      {"12.", 0, 12, true},
      {".5", 3, 500, true},
      {"", 0, std::nullopt, true},
      {"1e3", 0, std::nullopt, true},
      {"1.2.3", 0, std::nullopt, true},
      {"9999999999999", 6, std::nullopt, true},
  };
  for (const Case& c : cases) {
    bool whole = true;
    EXPECT_EQ(ParseScaled(c.text, c.scale, &whole), c.value) << c.text;
    // Without a value the flag is not checked, so the whole column means nothing in the nullopt
    // rows.
    if (c.value) {
      EXPECT_EQ(whole, c.whole) << c.text;
    }
  }
}

// A byte order mark or a leading space must not hide the first characters. The CHIRP and CSV cases
// are both comma lists and differ only in their column names.
TEST(GuessFormatTest, FirstBytesTellTheFormat) {
  EXPECT_EQ(GuessFormat(kGqrxFile), Format::kGqrx);
  EXPECT_EQ(GuessFormat("kHz:75;Time(UTC):93;"), Format::kEibi);
  EXPECT_EQ(GuessFormat("\xEF\xBB\xBFLocation,Name,Frequency"), Format::kChirp);
  EXPECT_EQ(GuessFormat(" {\"bookmarks\":{}}"), Format::kSdrpp);
  EXPECT_EQ(GuessFormat("frequency_hz,mode"), Format::kCsv);
}

}  // namespace
}  // namespace pr2250::dbtool
