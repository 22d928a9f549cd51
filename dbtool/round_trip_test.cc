// SPDX-License-Identifier: GPL-3.0-or-later
// Export to our CSV and import into a new directory gives the same records byte for
// byte, for every field's edge values; only bytes after a text may differ, and only
// where the new record holds zeros. Through each peer's format the fields that format
// carries come back, and a peer's own file keeps its fields through import and export.
#include <gtest/gtest.h>

#include <algorithm>

#include "database/file_layout.h"
#include "dbtool/dbtool_fixture.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

// A record with every panel word set.
Bytes record(int32_t frequency, const std::string& mode, uint16_t flags, const std::string& comment,
             uint16_t receiverMode, uint16_t filter, uint16_t agc, int32_t bfo) {
  Bytes r = fixtures::Record(frequency, mode, flags, comment);
  fixtures::put32(r.data() + 109, bfo);
  fixtures::put16(r.data() + 113, receiverMode);
  fixtures::put16(r.data() + 115, filter);
  fixtures::put16(r.data() + 117, agc);
  return r;
}

std::string highBytes(int from, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s.push_back(static_cast<char>(from + i));
  return s;
}

class RoundTripTest : public DbToolTest {};

TEST_F(RoundTripTest, CsvExportImportsIntoTheSameRecords) {
  const std::string highMode = "\x80\x8E\x99\xE1\xFF";
  writeCatalogue(temp, {"AM", "CW", "UNKNOWN", "USB", "\x7F\x01MODE", highMode, "FAX"});
  // An 80-byte comment with CR LF, quotes, commas and bytes 0x80..0xFF.
  const std::string full = "Line \"one\", here\r\n" + highBytes(0x80, 62);
  ASSERT_EQ(full.size(), 80u);
  Bytes stale = record(20000, "AM", 0, "", 0, 0, 0, 0);
  stale[10] = 0x55;  // a stale byte after the mode text
  // In frequency order, so that the record numbers survive.
  writeRecords({
      record(0, "USB", 0, "", 0, 0, 0, 0),
      record(10, highMode, 1, full, 5, 3, 2, 255),
      record(1000, "\x7F\x01MODE", 0xFFFF, highBytes(0xC0, 64), 9, 4, 3, 7),
      stale,
      record(14235670, "CW", 2, "lone \r and \n and \x01\x1B\x7F", 4, 1, 1, 128),
      record(29999990, "FAX", 0, std::string(80, ' '), 0xFFFF, 0xFFFF, 0xFFFF, -1),
  });
  temp.write("FREQLIST.NDX",
             fixtures::Index(
                 {fixtures::Entry(0, "USB", 0, 0, 0), fixtures::Entry(10, highMode, 1, 1, 1),
                  fixtures::Entry(1000, "\x7F\x01MODE", 0xFFFF, 2, 0),
                  fixtures::Entry(20000, "AM", 0, 3, 7), fixtures::Entry(14235670, "CW", 2, 4, 0),
                  fixtures::Entry(29999990, "FAX", 0, 5, 0)}));

  const ToolRun exported = run({"export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  platform::TempDir other;
  writeCatalogue(other, {"AM", "CW", "UNKNOWN", "USB", "\x7F\x01MODE", highMode, "FAX"});
  other.write("list.csv", Bytes(exported.out.begin(), exported.out.end()));
  const ToolRun imported = runIn(other, {"import", other.file("list.csv")});
  ASSERT_EQ(imported.status, 0) << imported.err << exported.out;
  EXPECT_EQ(imported.out, "added 6, replaced 0, unchanged 0, refused 0\n");

  const Bytes before = temp.read("LISTFREQ.HRD");
  const Bytes after = other.read("LISTFREQ.HRD");
  ASSERT_EQ(after.size(), before.size());
  for (size_t n = 0; n < before.size() / 121; ++n) {
    for (size_t i = 0; i < 121; ++i) {
      const size_t at = 121 * n + i;
      const bool afterModeText = i >= 1u + before[121 * n] && i < 21;
      if (afterModeText && after[at] == 0) continue;
      EXPECT_EQ(after[at], before[at]) << "record " << n << " byte " << i;
    }
  }
  // The scan marks and class flags come along into the new index.
  const Bytes index = other.read("FREQLIST.NDX");
  ASSERT_EQ(index.size(), 11u + 6 * 31);
  namespace at = file_layout::index_entry;
  EXPECT_EQ(index[10 + at::kSize * 1 + at::kScanMark], 1);
  EXPECT_EQ(index[10 + at::kSize * 3 + at::kScanMark], 7);
  EXPECT_EQ(index[10 + at::kSize * 2 + at::kClassFlags], 0xFF);
}

// A record's fields as an import gives them back.
struct Fields {
  int32_t frequency;
  std::string mode, comment;
  uint16_t receiverMode, filter, agc;
  int32_t bfo;
  bool operator==(const Fields&) const = default;
};
void PrintTo(const Fields& f, std::ostream* out) {
  *out << f.frequency << " " << f.mode << " \"" << f.comment << "\" " << f.receiverMode << " "
       << f.filter << " " << f.agc << " " << f.bfo;
}

std::vector<Fields> fieldsOf(const Bytes& file) {
  std::vector<Fields> out;
  for (size_t at = 0; at + 121 <= file.size(); at += 121) {
    const uint8_t* r = file.data() + at;
    const auto word = [r](int i) { return static_cast<uint16_t>(r[i] | (r[i + 1] << 8)); };
    const auto dword = [r](int i) {
      return static_cast<int32_t>(r[i] | (r[i + 1] << 8) | (r[i + 2] << 16) | (r[i + 3] << 24));
    };
    out.push_back({dword(105), std::string(reinterpret_cast<const char*>(r + 1), r[0]),
                   std::string(reinterpret_cast<const char*>(r + 25), r[23]), word(113), word(115),
                   word(117), dword(109)});
  }
  return out;
}

TEST_F(RoundTripTest, EachPeerFormatGivesBackTheFieldsItCarries) {
  // In frequency order: ISB with two comment lines and a ';', FSK without a comment, CW
  // with the 0.1 kHz filter, AM in a mode the peers have no name for.
  writeRecords({record(5505000, "VOLMET", 0, "Shannon; Gander\r\nevery 5 min", 0, 3, 2, 200),
                record(7040000, "RTTY", 0, "", 5, 2, 1, 128),
                record(7039000, "CW", 0, "beacon", 4, 0, 0, 90),
                record(9410000, "AM", 0, "BBC", 2, 1, 1, 128)});
  temp.write("FREQLIST.NDX", fixtures::Index({fixtures::Entry(5505000, "VOLMET", 0, 0, 0),
                                              fixtures::Entry(7039000, "CW", 0, 2, 0),
                                              fixtures::Entry(7040000, "RTTY", 0, 1, 0),
                                              fixtures::Entry(9410000, "AM", 0, 3, 0)}));
  const struct {
    const char* format;
    std::vector<Fields> back;  // in frequency order; AGC medium and BFO 128 where lost
  } cases[] = {
      // Our CSV: everything.
      {"csv",
       {{5505000, "VOLMET", "Shannon; Gander\r\nevery 5 min", 0, 3, 2, 200},
        {7039000, "CW", "beacon", 4, 0, 0, 90},
        {7040000, "RTTY", "", 5, 2, 1, 128},
        {9410000, "AM", "BBC", 2, 1, 1, 128}}},
      // gqrx: the name (the first comment line), the mode as tag, the modulation (FSK as
      // USB) and the filter.
      {"gqrx",
       {{5505000, "VOLMET", "Shannon; Gander", 0, 3, 1, 128},
        {7039000, "CW", "beacon", 4, 0, 1, 128},
        {7040000, "RTTY", "", 0, 2, 1, 128},
        {9410000, "AM", "BBC", 2, 1, 1, 128}}},
      // CHIRP: the name, the further lines and our mark in Comment, the Mode column;
      // no bandwidth, so each mode's usual filter.
      {"chirp",
       {{5505000, "VOLMET", "Shannon; Gander\r\nevery 5 min", 0, 3, 1, 128},
        {7039000, "CW", "beacon", 4, 1, 1, 128},
        {7040000, "RTTY", "", 5, 2, 1, 128},
        {9410000, "AM", "BBC", 2, 3, 1, 128}}},
      // SDR++: the name, the bandwidth and the mode number (FSK as USB); a catalogue
      // mode that no mode number names comes back as the number's.
      {"sdrpp",
       {{5505000, "USB", "Shannon; Gander", 0, 3, 1, 128},
        {7039000, "CW", "beacon", 4, 0, 1, 128},
        {7040000, "USB", "RTTY", 0, 2, 1, 128},
        {9410000, "AM", "BBC", 2, 1, 1, 128}}},
  };
  for (const auto& c : cases) {
    const ToolRun exported = run({"export", "--format", c.format});
    ASSERT_EQ(exported.status, 0) << exported.err;
    platform::TempDir other;
    writeCatalogue(other, {"AM", "CW", "FAX", "NAVTEX", "RTTY", "UNKNOWN", "USB", "VOLMET"});
    other.write("list.in", Bytes(exported.out.begin(), exported.out.end()));
    const ToolRun imported = runIn(other, {"import", "--format", c.format, other.file("list.in")});
    EXPECT_EQ(imported.status, 0) << c.format << "\n" << imported.err << exported.out;
    std::vector<Fields> back = fieldsOf(other.read("LISTFREQ.HRD"));
    std::sort(back.begin(), back.end(),
              [](const Fields& a, const Fields& b) { return a.frequency < b.frequency; });
    EXPECT_EQ(back, c.back) << c.format << "\n" << exported.out;
  }
}

TEST_F(RoundTripTest, APeersFileKeepsItsFieldsThroughImportAndExport) {
  writeRecords({});
  const std::string chirpHead =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
      "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
  const struct {
    const char* format;
    std::string in;
    std::string out;  // the export's rows after the header lines
    size_t headerLines;
  } cases[] = {
      // The user's Comment stays in Comment; a mode that the Mode column names needs no
      // mark.
      {"chirp",
       chirpHead +
           "1,Beacon,7.039000,,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,CW,5.00,,50W,keyer "
           "on,,,,\r\n"
           "2,NAVTEX,4.209500,,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FSK,5.00,,50W,"
           "NAVTEX,,,,\r\n",
       "1,NAVTEX,4.209500,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FSK,5.00,,50W,NAVTEX,,,,\r\n"
       "2,Beacon,7.039000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,CW,5.00,,50W,keyer "
       "on,,,,\r\n",
       1},
      // A tag that is a catalogue mode is kept; the bandwidths within the filter rule.
      {"gqrx",
       "# Tag name          ;  color\n"
       "VOLMET              ; #c0c0c0\n"
       "\n"
       "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n"
       "     5505000; Shannon                  ; USB                 ;       8000; VOLMET\n"
       "     7039000; Beacon                   ; CW-U                ;        300; Untagged\n",
       "     5505000; Shannon                  ; USB                 ;       8000; VOLMET\n"
       "     7039000; Beacon                   ; CW-U                ;        300; CW\n",
       5},
      // Tags by category are kept in their order, the mode's among them; the tag colours
      // are not.
      {"gqrx",
       "# Tag name          ;  color\n"
       "Broadcast           ; #00ff00\n"
       "Utility             ; #ff0000\n"
       "\n"
       "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n"
       "     5505000; Shannon                  ; USB                 ;       8000; Utility,VOLMET\n"
       "     5680000; Kinloss                  ; USB                 ;       8000; VOLMET,Utility\n"
       "     6070000; CFRX                     ; AM                  ;       8000; Broadcast\n"
       "     9410000; AM                       ; AM                  ;       8000; Broadcast,BBC\n",
       "     5505000; Shannon                  ; USB                 ;       8000; Utility,VOLMET\n"
       "     5680000; Kinloss                  ; USB                 ;       8000; VOLMET,Utility\n"
       "     6070000; CFRX                     ; AM                  ;       8000; Broadcast\n"
       "     9410000; AM                       ; AM                  ;       8000; Broadcast,BBC\n",
       7},
      {"sdrpp",
       "{\"bookmarks\":{\"Beacon\":{\"bandwidth\":100.0,\"frequency\":7039000.0,\"mode\":5},"
       "\"Shannon\":{\"bandwidth\":8000.0,\"frequency\":5505000.0,\"mode\":6}}}",
       "{\"bookmarks\":{\"Beacon\":{\"bandwidth\":100.0,\"frequency\":7039000.0,\"mode\":5},"
       "\"Shannon\":{\"bandwidth\":8000.0,\"frequency\":5505000.0,\"mode\":6}}}\n",
       0},
  };
  for (const auto& c : cases) {
    platform::TempDir dir;
    writeCatalogue(dir, {"AM", "CW", "LSB", "NAVTEX", "USB", "VOLMET"});
    dir.write("list.in", Bytes(c.in.begin(), c.in.end()));
    const ToolRun imported = runIn(dir, {"import", "--format", c.format, dir.file("list.in")});
    EXPECT_EQ(imported.status, 0) << c.format << "\n" << imported.err;
    const ToolRun exported = runIn(dir, {"export", "--format", c.format});
    std::string rows = exported.out;
    for (size_t n = 0; n < c.headerLines; ++n) rows.erase(0, rows.find('\n') + 1);
    EXPECT_EQ(rows, c.out) << c.format;
  }
}

}  // namespace
}  // namespace pr2250::dbtool
