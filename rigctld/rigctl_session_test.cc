// SPDX-License-Identifier: GPL-3.0-or-later
// The rigctld protocol as a table: request bytes in, exact reply bytes out, and what
// reached the receiver setting.
#include "rigctld/rigctl_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rigctld/fake_rig.h"

namespace pr2250 {
namespace {

// One row of the protocol table: the bytes sent to a new session and all the bytes it must answer.
struct Exchange {
  const char* name;
  // A std::string and not a C string, because one row sends a NUL byte, which would end a C
  // string.
  std::string request;
  std::string reply;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name with a failure;
// without it the bytes of the struct would be shown.
void PrintTo(const Exchange& e, std::ostream* out) { *out << e.name; }

class RigctlExchange : public ::testing::TestWithParam<Exchange> {};

// Each row gets its own receiver and session, so rows do not depend on their order. No row may end
// the connection; quitting and over-long lines have tests of their own below.
TEST_P(RigctlExchange, AnswersExactly) {
  FakeRig rig;
  RigctlSession session(rig);
  std::string out;
  EXPECT_TRUE(session.receive(GetParam().request, out));
  EXPECT_EQ(out, GetParam().reply);
}

// Replies start from the receiver's initial 7074000 Hz, USB, 1200 Hz and AGC 5. Several rows fix
// how words are split: in "fv" the command f takes no argument, so "v" becomes the next command;
// in "LAGC 3" the text after L is its first argument; in "bCQ f" the argument runs to the end of
// the line and f is not run. In "LAGC ?" the "?" is the second argument, so it is a bad value and
// not a request for the choices.
INSTANTIATE_TEST_SUITE_P(
    Requests, RigctlExchange,
    ::testing::Values(
        Exchange{"GetFrequency", "f\n", "7074000\n"},
        Exchange{"GetFrequencyLong", "\\get_freq\n", "7074000\n"},
        Exchange{"GetFrequencyExtended", "+f\n", "get_freq:\nFrequency: 7074000\nRPRT 0\n"},
        Exchange{"GetFrequencyWithVfo", "f VFOA\n", "7074000\n"},
        Exchange{"SetFrequency", "F 14074000.000000\n", "RPRT 0\n"},
        Exchange{"SetFrequencyExtended", "+F 7074000\n", "set_freq: 7074000\nRPRT 0\n"},
        Exchange{"SetFrequencySemicolon", ";F 7074000\n", "set_freq: 7074000;RPRT 0\n"},
        Exchange{"SetFrequencyBadNumber", "F abc\n", "RPRT -1\n"},
        Exchange{"SetFrequencyAboveRange", "F 30000000\n", "RPRT -1\n"},
        Exchange{"SetFrequencyBelowRange", "F -10\n", "RPRT -1\n"},
        Exchange{"SetFrequencyMissing", "F\n", "RPRT -1\n"},
        Exchange{"GetMode", "m\n", "USB\n1200\n"},
        Exchange{"GetModeExtended", "+m\n", "get_mode:\nMode: USB\nPassband: 1200\nRPRT 0\n"},
        Exchange{"GetModeSemicolon", ";m\n", "get_mode:;Mode: USB;Passband: 1200;RPRT 0\n"},
        Exchange{"GetModePipe", "|m\n", "get_mode:|Mode: USB|Passband: 1200|RPRT 0\n"},
        Exchange{"SetMode", "M LSB 1800\n", "RPRT 0\n"},
        Exchange{"SetModeUnknown", "M FM 0\n", "RPRT -1\n"},
        Exchange{"SetModeBadPassband", "M USB -5\n", "RPRT -1\n"},
        Exchange{"ListModes", "M ?\n",
                 "AM CW USB LSB RTTY CWR RTTYR PKTLSB PKTUSB PKTAM ISBUSB ISBLSB \nRPRT 0\n"},
        Exchange{"GetVfo", "v\n", "VFOA\n"},
        Exchange{"GetVfoExtended", "+v\n", "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
        Exchange{"SetVfoA", "V VFOA\n", "RPRT 0\n"}, Exchange{"SetVfoB", "V VFOB\n", "RPRT -16\n"},
        Exchange{"SetVfoUnknown", "V VFOX\n", "RPRT -1\n"},
        Exchange{"SetVfoUnknownExtended", "+V VFOX\n", "set_vfo: VFOX\nRPRT -1\n"},
        Exchange{"GetPtt", "t\n", "0\n"}, Exchange{"SetPtt", "T 1\n", "RPRT -11\n"},
        Exchange{"SetPttOff", "T 0\n", "RPRT 0\n"}, Exchange{"SetPttData", "T 3\n", "RPRT -11\n"},
        Exchange{"SetPttNoNumber", "T on\n", "RPRT -1\n"},
        Exchange{"SetPttOffExtended", "+T 0\n", "set_ptt: 0\nRPRT 0\n"},
        Exchange{"GetInfo", "_\n", "Plessey PR 2250, pr2250rc " PR2250RC_VERSION "\n"},
        Exchange{"GetInfoExtended", "+\\get_info\n",
                 "get_info:\nInfo: Plessey PR 2250, pr2250rc " PR2250RC_VERSION "\nRPRT 0\n"},
        Exchange{"GetSplit", "s\n", "0\nVFOA\n"},
        Exchange{"GetSplitComma", ",s\n", "get_split_vfo:,Split: 0,TX VFO: VFOA,RPRT 0\n"},
        Exchange{"GetAgc", "l AGC\n", "5\n"},
        Exchange{"GetAgcExtended", "+l AGC\n", "get_level: AGC\n5\nRPRT 0\n"},
        Exchange{"GetAgcPipe", "|l AGC\n", "get_level: AGC|5|RPRT 0\n"},
        Exchange{"GetUnknownLevel", "l FOO\n", "RPRT -1\n"},
        Exchange{"SetAgc", "L AGC 3\n", "RPRT 0\n"},
        Exchange{"SetAgcBadNumber", "L AGC abc\n", "RPRT -1\n"},
        Exchange{"SetAgcNoSuchLevel", "L AGC 6\n", "RPRT -1\n"},
        Exchange{"SetUnknownLevel", "L FOO 1\n", "RPRT -11\n"},
        Exchange{"SetAgcGlued", "LAGC 3\n", "RPRT 0\n"},
        Exchange{"SetAgcGluedThenQuestion", "LAGC ?\nf\n", "RPRT -1\n7074000\n"},
        Exchange{"GetAgcGlued", "lAGC\n", "5\n"},
        Exchange{"SetAgcHuge", "L AGC 1e10\n", "RPRT -1\n"},
        Exchange{"SetAgcNegativeHuge", "L AGC -1e300\n", "RPRT -1\n"},
        Exchange{"SetAgcFraction", "L AGC 2.5\n", "RPRT -1\n"},
        Exchange{"SetAgcMissingValue", "L AGC\n", "RPRT -1\n"},
        Exchange{"SetModeGluedThenQuestion", "MUSB ?\n", "RPRT -1\n"},
        Exchange{"SetModeMissingPassband", "M USB\n", "RPRT -1\n"},
        Exchange{"SetFrequencyHuge", "F 1e300\n", "RPRT -1\n"},
        Exchange{"ListGetLevels", "l ?\n", "AGC \n"},
        Exchange{"ListSetLevels", "L ?\n", "AGC \nRPRT 0\n"},
        Exchange{"GetFunction", "u MUTE\n", "RPRT -11\n"},
        Exchange{"PowerStatus", "\\get_powerstat\n", "1\n"},
        Exchange{"PowerStatusExtended", "+\\get_powerstat\n",
                 "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
        Exchange{"PowerStatusSemicolon", ";\\get_powerstat\n",
                 "get_powerstat:;Power Status: 1\nRPRT 0\n"},
        Exchange{"PowerOn", "\\set_powerstat 1\n", "RPRT 0\n"},
        Exchange{"PowerOff", "\\set_powerstat 0\n", "RPRT -11\n"},
        Exchange{"LockMode", "\\get_lock_mode\n", "0\nRPRT 0\n"},
        Exchange{"LockModeExtended", "+\\get_lock_mode\n", "get_lock_mode:\nLocked: 0\nRPRT 0\n"},
        Exchange{"CheckVfo", "\\chk_vfo\n", "0\n"},
        Exchange{"CheckVfoExtended", "+\\chk_vfo\n", "ChkVFO: 0\n"},
        Exchange{"UnsupportedTakesItsArguments", "S 1 VFOB\nf\n", "RPRT -11\n7074000\n"},
        Exchange{"UnsupportedOnOneLine", "I 7000000 f\n", "RPRT -11\n7074000\n"},
        Exchange{"UnsupportedExtended", "+Z 100\n", "set_xit: 100\nRPRT -11\n"},
        Exchange{"MorseTakesTheLine", "\\send_morse CQ CQ\nf\n", "RPRT -11\n7074000\n"},
        Exchange{"MorseExtended", "+b CQ  DE X\n", "send_morse: CQ  DE X\nRPRT -11\n"},
        Exchange{"MorseGlued", "bCQ f\nf\n", "RPRT -11\n7074000\n"},
        Exchange{"UnsupportedListRequest", "X ?\nf\n", "RPRT -11\n7074000\n"},
        Exchange{"UnknownLongName", "\\foo\n", "RPRT -11\n"},
        Exchange{"UnknownShortName", "9\n", "RPRT -11\n"},
        // An unknown command takes the rest of its line: no argument runs as a command.
        Exchange{"UnknownTakesItsLine", "\\foo 1 f\nf\n", "RPRT -11\n7074000\n"},
        Exchange{"UnknownByteTakesItsLine", "\x80 1\n", "RPRT -11\n"},
        Exchange{"UnknownGlued", "9f\n", "RPRT -11\n"},
        Exchange{"UnknownExtended", "+\\foo 1 2\n", "foo: 1 2\nRPRT -11\n"},
        Exchange{"UnknownByteExtended", ";\x80 1\n", "\x80: 1;RPRT -11\n"},
        // Hamlib's one-byte names, as CQRLOG's power buttons send them.
        Exchange{"PowerOnByte", "\x87 1\nf\n", "RPRT 0\n7074000\n"},
        Exchange{"PowerOnByteExtended", "+\x87 1\n", "set_powerstat: 1\nRPRT 0\n"},
        Exchange{"PowerStatusByte", "\x88\n", "1\n"}, Exchange{"CheckVfoByte", "\xf0\n", "0\n"},
        Exchange{"HaltByte", "\xf1\n", "RPRT -11\n"},
        Exchange{"NulIsNoCommand", std::string("\0\n", 2), "RPRT -11\n"},
        Exchange{"SeveralOnOneLine", "f m v\n", "7074000\nUSB\n1200\nVFOA\n"},
        Exchange{"CompoundPoll", "+f +m +v\n",
                 "get_freq:\nFrequency: 7074000\nRPRT 0\n"
                 "get_mode:\nMode: USB\nPassband: 1200\nRPRT 0\n"
                 "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
        Exchange{"ShortNamesRunTogether", "fv\n", "7074000\nVFOA\n"},
        Exchange{"CarriageReturnLineFeed", "f\r\nm\r\n", "7074000\nUSB\n1200\n"},
        Exchange{"EmptyLine", "\n", ""}, Exchange{"PartialLineWaits", "f", ""}));

// Each request is a valid set on a new receiver, and the whole setting is compared after it, so a
// set that also disturbed another field would fail.
TEST(RigctlSession, SetsReachTheReceiverSetting) {
  const struct {
    const char* request;
    // The first field is the frequency in Hz and the third the mode: 0 USB, 1 LSB, 2 AM, 3 ISB, 4
    // CW, 5 RTTY. The fourth is the filter: 0 for 100 Hz, 1 for 300, 2 for 1200, 3 for 8000. The
    // fifth is the AGC: 0, 1 and 2 for the levels 2, 5 and 3 of the protocol. So "M CW 150" gives
    // mode 4 and filter 1, as 300 Hz is the narrowest filter that is at least 150 wide.
    PanelData after;
  } cases[] = {
      // Rounded to the receiver's 10 Hz grid; the rest of the setting kept.
      {"F 14074004.9\n", {14'074'000, 128, 0, 2, 1, 0}},
      {"F 14074005\n", {14'074'010, 128, 0, 2, 1, 0}},
      {"F 29999990\n", {29'999'990, 128, 0, 2, 1, 0}},
      {"F VFOA 3500000\n", {3'500'000, 128, 0, 2, 1, 0}},
      {"M USB 1200\n", {7'074'000, 128, 0, 2, 1, 0}},
      // Passband 0: the mode's normal filter; -1: the filter kept; else the narrowest
      // at least as wide, or the widest.
      {"M CW 0\n", {7'074'000, 128, 4, 1, 1, 0}},
      {"M AM 0\n", {7'074'000, 128, 2, 3, 1, 0}},
      {"M RTTY 0\n", {7'074'000, 128, 5, 2, 1, 0}},
      {"M LSB -1\n", {7'074'000, 128, 1, 2, 1, 0}},
      {"M ISBLSB 2400\n", {7'074'000, 128, 3, 3, 1, 0}},
      {"M USB 1800\n", {7'074'000, 128, 0, 3, 1, 0}},
      {"M LSB 2800\n", {7'074'000, 128, 1, 3, 1, 0}},
      {"M AM 3000\n", {7'074'000, 128, 2, 3, 1, 0}},
      {"M USB 1201\n", {7'074'000, 128, 0, 3, 1, 0}},
      {"M RTTY 500\n", {7'074'000, 128, 5, 2, 1, 0}},
      {"M CW 300\n", {7'074'000, 128, 4, 1, 1, 0}},
      {"M CW 100\n", {7'074'000, 128, 4, 0, 1, 0}},
      {"M CW 1\n", {7'074'000, 128, 4, 0, 1, 0}},
      {"M ISBUSB 6000\n", {7'074'000, 128, 3, 3, 1, 0}},
      // Data and reversed flavours tune the plain mode.
      {"M PKTUSB -1\n", {7'074'000, 128, 0, 2, 1, 0}},
      {"M PKTLSB 0\n", {7'074'000, 128, 1, 3, 1, 0}},
      {"M PKTAM 0\n", {7'074'000, 128, 2, 3, 1, 0}},
      {"M CWR 0\n", {7'074'000, 128, 4, 1, 1, 0}},
      {"M RTTYR 0\n", {7'074'000, 128, 5, 2, 1, 0}},
      {"M CW 150\n", {7'074'000, 128, 4, 1, 1, 0}},
      {"L AGC 2\n", {7'074'000, 128, 0, 2, 0, 0}},
      {"L AGC 3\n", {7'074'000, 128, 0, 2, 2, 0}},
      {"L AGC 5\n", {7'074'000, 128, 0, 2, 1, 0}},
      {"L AGC 3.000000\n", {7'074'000, 128, 0, 2, 2, 0}},
  };
  // The receiver starts at 7'074'000, 128, 0, 2, 1, 0, so a row differs from that only in what its
  // request sets. "M USB 1200" asks for what is already set and shows only that it is accepted.
  for (const auto& c : cases) {
    FakeRig rig;
    RigctlSession session(rig);
    std::string out;
    ASSERT_TRUE(session.receive(c.request, out));
    EXPECT_EQ(out, "RPRT 0\n") << c.request;
    EXPECT_EQ(rig.setting, c.after) << c.request;
  }
}

// The way back from setting to reply: mode, filter and AGC numbers become the names and values of
// the protocol. Filter 3 reads as 8000 and AGC 2 as level 3.
TEST(RigctlSession, GetsFollowTheSetting) {
  FakeRig rig;
  RigctlSession session(rig);
  const struct {
    PanelData setting;
    const char* request;
    const char* reply;
  } cases[] = {
      {{5'505'000, 0, 3, 3, 2, 0}, "m l AGC\n", "ISBUSB\n8000\n3\n"},
      {{8'000'000, 0, 5, 1, 0, 0}, "m l AGC\n", "RTTY\n300\n2\n"},
      {{29'999'990, 0, 4, 0, 1, 0}, "f m\n", "29999990\nCW\n100\n"},
  };
  for (const auto& c : cases) {
    // Written straight into the receiver, past the one session that serves all rows, so a get must
    // read the setting anew each time. No mode has been set through this session, so each mode is
    // reported by its plain name.
    rig.setting = c.setting;
    std::string out;
    ASSERT_TRUE(session.receive(c.request, out));
    EXPECT_EQ(out, c.reply) << c.request;
  }
}

// The receiver has no PKTUSB mode, only USB, so the session remembers which name its client used.
// The steps build on each other: each get depends on the sets and setting changes before it.
TEST(RigctlSession, GetAnswersTheFlavourTheClientSetUntilTheModeChanges) {
  FakeRig rig;
  RigctlSession session(rig);
  // A second client of the same receiver; the remembered name belongs to the session, not to the
  // receiver.
  RigctlSession other(rig);
  // EXPECT and not ASSERT, since an ASSERT returns without a value and so cannot stand in a lambda
  // that returns the reply.
  const auto exchange = [](RigctlSession& s, const char* request) {
    std::string out;
    EXPECT_TRUE(s.receive(request, out)) << request;
    return out;
  };
  // Passband -1 keeps the filter, which is why the gets that follow still answer 1200.
  EXPECT_EQ(exchange(session, "M PKTUSB -1\n"), "RPRT 0\n");
  EXPECT_EQ(exchange(session, "m\n"), "PKTUSB\n1200\n");
  EXPECT_EQ(exchange(session, "+m\n"), "get_mode:\nMode: PKTUSB\nPassband: 1200\nRPRT 0\n");
  // Another client sees the receiver's own mode; a frequency change keeps the flavour.
  EXPECT_EQ(exchange(other, "m\n"), "USB\n1200\n");
  rig.setting.frequency = 14'074'000;
  EXPECT_EQ(exchange(session, "m\n"), "PKTUSB\n1200\n");
  // A mode changed on the keyboard ends it, also once the mode is back.
  rig.setting.mode = 1;
  // This get comes while the mode is LSB, so the session meets the change. The get after the
  // return to USB then shows that the flavour was forgotten and not just hidden for a while.
  EXPECT_EQ(exchange(session, "m\n"), "LSB\n1200\n");
  rig.setting.mode = 0;
  EXPECT_EQ(exchange(session, "m\n"), "USB\n1200\n");
  // Another flavour takes its place; a refused set changes nothing; a plain set ends it.
  EXPECT_EQ(exchange(session, "M RTTYR 0\n"), "RPRT 0\n");
  // From here the receiver refuses sets, so the next request names a valid flavour and still
  // fails.
  rig.refusal = kRigRejected;
  EXPECT_EQ(exchange(session, "M PKTLSB 0\n"), "RPRT -9\n");
  // Had the session stored the new token before the receiver accepted the set, this would no
  // longer answer RTTYR.
  EXPECT_EQ(exchange(session, "m\n"), "RTTYR\n1200\n");
  rig.refusal = kRigOk;
  // The receiver's mode is RTTY before and after this set, so no change of mode can end the
  // flavour here; the accepted set itself has to.
  EXPECT_EQ(exchange(session, "M RTTY 0\n"), "RPRT 0\n");
  EXPECT_EQ(exchange(session, "m\n"), "RTTY\n1200\n");
}

// All three requests are valid in themselves, so the -9 comes from the receiver and is passed on
// unchanged, and a refused command does not keep the later lines from being answered.
TEST(RigctlSession, RefusedSetAnswersTheCodeAndChangesNothing) {
  FakeRig rig;
  rig.refusal = kRigRejected;
  RigctlSession session(rig);
  std::string out;
  ASSERT_TRUE(session.receive("F 3500000\nM CW 0\nL AGC 3\n", out));
  EXPECT_EQ(out, "RPRT -9\nRPRT -9\nRPRT -9\n");
  EXPECT_EQ(rig.applied, 0);
  // With the refusal lifted, the -1 below can come only from the range check: 40000000 is above
  // the highest frequency, 29999990.
  rig.refusal = kRigOk;
  // The session appends to the string, so the old replies have to go before the next comparison.
  out.clear();
  ASSERT_TRUE(session.receive("F 40000000\n", out));
  EXPECT_EQ(out, "RPRT -1\n");
  EXPECT_EQ(rig.applied, 0);
}

// The extended prefix makes no difference to a quit: "+q" gets no header, just "RPRT 0". False
// tells the server to close the connection once the replies are sent.
TEST(RigctlSession, QuitAnswersAndEnds) {
  for (const char* request : {"q\n", "Q\n", "+q\n", "f q m\n"}) {
    FakeRig rig;
    RigctlSession session(rig);
    std::string out;
    EXPECT_FALSE(session.receive(request, out)) << request;
    // "RPRT 0\n" is 7 characters long. Only the end is compared, because in "f q m" the frequency
    // stands before it.
    EXPECT_EQ(out.substr(out.size() - 7), "RPRT 0\n") << request;
    // USB would be the answer to the "m" that stands after q on the same line.
    EXPECT_EQ(out.find("USB"), std::string::npos) << "nothing runs after quit: " << request;
  }
}

TEST(RigctlSession, LinesArriveInAnyPieces) {
  FakeRig rig;
  RigctlSession session(rig);
  std::string out;
  // Each call gets a view of one character, valid only during that call, so the session has to
  // copy what it keeps. The "\r" is dropped, and the command runs when the "\n" arrives.
  for (char c : std::string("F 3500000\r\nf\n")) ASSERT_TRUE(session.receive({&c, 1}, out));
  EXPECT_EQ(out, "RPRT 0\n3500000\n");
}

// The limit is inclusive: 1024 characters without a line break are held with no reply, and the
// next one makes 1025 and ends the session. The check is made as characters arrive, so a client
// that never ends its line cannot make the buffer grow further.
TEST(RigctlSession, OverLongLineIsAnsweredAndEnds) {
  FakeRig rig;
  RigctlSession session(rig);
  std::string out;
  EXPECT_TRUE(session.receive(std::string(RigctlSession::kMaxLineLength, 'f'), out));
  EXPECT_FALSE(session.receive("f", out));
  // The error is the whole output: the held characters, each of them a valid "f", are not run.
  EXPECT_EQ(out, "RPRT -1\n");
  EXPECT_EQ(rig.applied, 0);
}

// The text is compared whole, since its values carry no labels and a line added, lost or moved
// would change what the later ones mean to a client.
TEST(RigctlSession, DumpStateDescribesThisReceiver) {
  FakeRig rig;
  RigctlSession session(rig);
  std::string out;
  ASSERT_TRUE(session.receive("\\dump_state\n", out));
  // The mask 0xc00000001f is the union of the six masks in the filter lines, so a mode added to
  // one has to be added to the other. In the filter order, 0x10 has its normal 1200 first, then
  // the narrower 300 and 100, then the wider 8000.
  const std::string expected =
      "0\n2\n0\n"
      "0.000000 29999990.000000 0xc00000001f -1 -1 0x1 0x1\n"
      "0 0 0 0 0 0 0\n"
      "0 0 0 0 0 0 0\n"
      "0xc00000001f 10\n0 0\n"
      // Per mode the normal filter, then narrower ones widest first, then wider ones.
      "0x4 8000\n0x4 1200\n0x4 300\n0x4 100\n"
      "0x8 8000\n0x8 1200\n0x8 300\n0x8 100\n"
      "0x1 8000\n0x1 1200\n0x1 300\n0x1 100\n"
      "0xc000000000 8000\n0xc000000000 1200\n0xc000000000 300\n0xc000000000 100\n"
      "0x2 300\n0x2 100\n0x2 1200\n0x2 8000\n"
      "0x10 1200\n0x10 300\n0x10 100\n0x10 8000\n"
      "0 0\n"
      "0\n0\n0\n0\n\n\n"
      "0x0\n0x0\n0x20000\n0x20000\n0x0\n0x0\n";
  // In the default form the block stands alone, with no "RPRT 0" after it; the extended form below
  // puts the header before the same text and the code after it.
  EXPECT_EQ(out, expected);
  out.clear();
  ASSERT_TRUE(session.receive("+\\dump_state\n", out));
  EXPECT_EQ(out, "dump_state:\n" + expected + "RPRT 0\n");
}

// Only the start, four lines and the end are fixed, so other lines of the text can change without
// breaking this test.
TEST(RigctlSession, DumpCapsHasTheLinesLoggersScan) {
  FakeRig rig;
  RigctlSession session(rig);
  std::string out;
  ASSERT_TRUE(session.receive("+\\dump_caps\n", out));
  EXPECT_EQ(out.rfind("dump_caps:\nCaps dump for model: 2\n", 0), 0u) << out;
  // Each string holds the tab after the colon and the line break after the letter, so the spacing
  // and a bare Y or N are part of what is tested.
  for (const char* line : {"Can get VFO:\tY\n", "Can set Power Stat:\tN\n", "Can send Morse:\tN\n",
                           "Can send Voice:\tN\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(out.substr(out.size() - 7), "RPRT 0\n");
}

}  // namespace
}  // namespace pr2250
