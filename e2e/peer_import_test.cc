// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db import with the real binary on files as the peers write them: gqrx's
// Untagged mapped to a mode, CHIRP's FM refused with its reason, SDR++'s one-line export
// with a frequency off the grid rounded, EiBi's repeats in one line, each taking the mode
// its format carries; the console lists them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/console.h"

namespace e2e {
namespace {

// Runs the database tool on files in the layouts of other programs, then checks both its report
// and what is left in the list. Each call writes the text to the same list.in in the console's
// directory and imports it there, so a later import overwrites the input file but adds to the
// entries already stored. One test feeds four layouts in a row and starts the console last to see
// their sum; the other imports, exports as CHIRP and lets CHIRP's parser read the result.
ProcessResult importFile(Console& console, const std::string& text,
                         std::vector<std::string> options) {
  // The text goes out byte for byte, so the \r\n endings in the CHIRP and EiBi samples reach the
  // importer as written.
  console.dir().write("list.in", std::vector<uint8_t>(text.begin(), text.end()));
  std::vector<std::string> argv = {
      PR2250RC_DB_BINARY, "-C", console.dir().path(), "import", console.dir().file("list.in"),
      "--skip-bad"};
  argv.insert(argv.end(), options.begin(), options.end());
  return runProcess(argv);
}

TEST(PeerImportTest, EachPeersFileGoesInAsItsUsersWriteIt) {
  Console console;
  // Messages about a row open with the input path and a colon, so the checks below build on this
  // prefix.
  const std::string in = console.dir().file("list.in") + ": ";
  ProcessResult r = importFile(console,
                               "# Tag name          ;  color\n"
                               "Utility             ; #ff0000\n"
                               "\n"
                               "# Frequency ; Name                     ; Modulation          ;  "
                               "Bandwidth; Tags\n"
                               "     5505000; Shannon VOLMET           ; USB                 ;  "
                               "     2800; Untagged\n",
                               {"--map", "Untagged=VOLMET"});
  EXPECT_EQ(r.status, 0) << r.output;
  r = importFile(
      console,
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
      "DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,"
      "RPT2CALL,DVCODE\r\n"
      "1,10m FM,29.600000,,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,\r\n"
      "2,Beacon,7.039000,,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,CW,5.00,,50W,,,,,\r\n",
      {});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(in + "line 2: refused: the receiver cannot receive FM (--map \"FM=NAME\" "
                               "or --mode NAME gives a mode)\n"),
            std::string::npos)
      << r.output;
  r = importFile(
      console,
      "{\"bookmarks\":{\"Off the grid\":{\"bandwidth\":2800.0,\"frequency\":7074005.0,"
      "\"mode\":4},\"FT8 40m\":{\"bandwidth\":2800.0,\"frequency\":7074000.0,\"mode\":4}}}",
      {});
  // 7074005 Hz goes to the next 10 Hz step, 7074010, so it doesn't collide with 7074000: two
  // entries are added and one is counted as rounded.
  EXPECT_NE(r.output.find("added 2, replaced 0, unchanged 0, refused 0, rounded 1\n"),
            std::string::npos)
      << r.output;
  r = importFile(console,
                 "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;"
                 "Start:60;Stop:60;\r\n"
                 "6070;0000-1200;;D;Channel 292;G;Eu;r;1;;\r\n"
                 "6070;1200-2400;;D;Channel 292;G;Eu;r;1;;\r\n",
                 {});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(in + "1 row repeats the frequency of an earlier row"), std::string::npos)
      << r.output;

  // The console starts only after all four imports, so one screen shows what each of them left.
  // Matching frequency and mode as one string ties them to the same row.
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor(" 5.505.000  VOLMET")) << tmux.screenText();
  EXPECT_TRUE(tmux.waitFor(" 7.039.000  CW")) << tmux.screenText();
  EXPECT_TRUE(tmux.waitFor(" 7.074.000  USB")) << tmux.screenText();
  EXPECT_TRUE(tmux.waitFor(" 7.074.010  USB")) << tmux.screenText();
  EXPECT_TRUE(tmux.waitFor(" 6.070.000  AM")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

// Reads a CHIRP CSV file with CHIRP's own generic CSV driver and prints each memory.
// Debian 12's CHIRP opens files in mode "rU", which Python 3.11 refuses; the letter is
// dropped, as a fixed CHIRP does.
const char* const kChirpReader =
    "import builtins, sys\n"
    "_open = builtins.open\n"
    "builtins.open = lambda f, mode='r', *a, **k: _open(f, mode.replace('U', ''), *a, **k)\n"
    "from chirp.drivers import generic_csv\n"
    "radio = generic_csv.CSVRadio(sys.argv[1])\n"
    "low, high = radio.get_features().memory_bounds\n"
    "for n in range(low, high + 1):\n"
    "    m = radio.get_memory(n)\n"
    "    if not m.empty:\n"
    "        print(m.number, m.freq, m.mode, repr(m.name), repr(m.comment))\n";

TEST(PeerImportTest, ChirpsOwnParserReadsOurExport) {
  // The skip leaves the test here, before a console or any file is made.
  if (runProcess({"/usr/bin/python3", "-c", "import chirp.drivers.generic_csv"}).status != 0) {
    GTEST_SKIP() << "chirp is not installed";
  }
  Console console;
  // The rows cover quoting and mode names: a comma and a line break inside quotes, doubled quotes,
  // and an empty comment with a mode name that differs from the receiver mode.
  ProcessResult r = importFile(console,
                               "frequency_hz,mode,comment,receiver_mode\n"
                               "5505000,VOLMET,\"Shannon, Gander\nevery 5 min\",USB\n"
                               "7039000,CW,\"say \"\"hi\"\"\",CW\n"
                               "7040000,RTTY,,FSK\n",
                               {});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string file = console.dir().file("out.csv");
  r = runProcess(
      {PR2250RC_DB_BINARY, "-C", console.dir().path(), "export", "--format", "chirp", "-o", file});
  ASSERT_EQ(r.status, 0) << r.output;
  // The comment's first line becomes the CHIRP name, and the rest follows in the CHIRP comment
  // after a mode name that differs from the receiver mode, as VOLMET does from USB. CW equals its
  // receiver mode, so its comment stays empty; with no comment, RTTY itself becomes the name.
  // runProcess joins stderr to the output, so a Python warning would also break this exact match.
  EXPECT_EQ(runProcess({"/usr/bin/python3", "-c", kChirpReader, file}).output,
            "1 5505000 USB 'Shannon, Gander' 'VOLMET\\nevery 5 min'\n"
            "2 7039000 CW 'say \"hi\"' ''\n"
            "3 7040000 FSK 'RTTY' ''\n");
}

}  // namespace
}  // namespace e2e
