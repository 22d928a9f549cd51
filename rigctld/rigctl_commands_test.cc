// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of Hamlib 4.5.4's rigctl table, supported or not, by its long name and
// by its letter or byte, takes its arguments and gets one reply, and the next command on
// the line runs.
#include "rigctld/rigctl_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rigctld/fake_rig.h"
#include "rigctld/rigctl_session.h"

namespace pr2250 {
namespace {

// Hamlib 4.5.4's whole rigctl command table with arguments of the documented count,
// and the number of lines the default reply has here.
struct HamlibCommand {
  // A letter, or the byte above 0x7F of Hamlib's table; "" for reset, whose '*' would
  // ask for the extended form.
  const char* shortName;
  // Sent with a backslash before it; without one it is the header of the extended reply.
  const char* longName;
  // What follows the name after one blank; with "" the request ends at the name.
  const char* args;
  int lines;  // -1: the reply is a block ending in "RPRT 0"
};

// The counts are of the default form: an unsupported command has one line, its "RPRT -11",
// get_mode has two for mode and passband, and get_lock_mode has two because "RPRT 0" follows its
// value. Words beyond the count a command takes would be tried as further commands and add lines.
// q and Q have no row, since after them receive() returns false.
constexpr HamlibCommand kHamlibTable[] = {
    {"F", "set_freq", "7074000", 1},
    {"f", "get_freq", "", 1},
    {"M", "set_mode", "USB 2400", 1},
    {"m", "get_mode", "", 2},
    {"I", "set_split_freq", "7001000", 1},
    {"i", "get_split_freq", "", 1},
    {"X", "set_split_mode", "USB 2400", 1},
    {"x", "get_split_mode", "", 1},
    {"K", "set_split_freq_mode", "7001000 USB 2400", 1},
    {"k", "get_split_freq_mode", "", 1},
    {"S", "set_split_vfo", "1 VFOB", 1},
    {"s", "get_split_vfo", "", 2},
    {"N", "set_ts", "100", 1},
    {"n", "get_ts", "", 1},
    {"L", "set_level", "AGC 2", 1},
    {"l", "get_level", "AGC", 1},
    {"U", "set_func", "NB 1", 1},
    {"u", "get_func", "NB", 1},
    {"P", "set_parm", "BACKLIGHT 0.5", 1},
    {"p", "get_parm", "BACKLIGHT", 1},
    {"G", "vfo_op", "UP", 1},
    {"g", "scan", "VFO 0", 1},
    {"A", "set_trn", "RIG", 1},
    {"a", "get_trn", "", 1},
    {"R", "set_rptr_shift", "+", 1},
    {"r", "get_rptr_shift", "", 1},
    {"O", "set_rptr_offs", "600000", 1},
    {"o", "get_rptr_offs", "", 1},
    {"C", "set_ctcss_tone", "885", 1},
    {"c", "get_ctcss_tone", "", 1},
    {"D", "set_dcs_code", "23", 1},
    {"d", "get_dcs_code", "", 1},
    {"\x90", "set_ctcss_sql", "885", 1},
    {"\x91", "get_ctcss_sql", "", 1},
    {"\x92", "set_dcs_sql", "23", 1},
    {"\x93", "get_dcs_sql", "", 1},
    {"V", "set_vfo", "VFOA", 1},
    {"v", "get_vfo", "", 1},
    {"T", "set_ptt", "1", 1},
    {"t", "get_ptt", "", 1},
    {"E", "set_mem", "12", 1},
    {"e", "get_mem", "", 1},
    {"H", "set_channel", "12", 1},
    {"h", "get_channel", "12 1", 1},
    {"B", "set_bank", "2", 1},
    {"_", "get_info", "", 1},
    {"J", "set_rit", "100", 1},
    {"j", "get_rit", "", 1},
    {"Z", "set_xit", "100", 1},
    {"z", "get_xit", "", 1},
    {"Y", "set_ant", "1 0", 1},
    {"y", "get_ant", "1", 1},
    {"\x87", "set_powerstat", "1", 1},
    {"\x88", "get_powerstat", "", 1},
    {"\x89", "send_dtmf", "0123", 1},
    {"\x8a", "recv_dtmf", "", 1},
    {"", "reset", "1", 1},
    {"w", "send_cmd", "FA; IF; ID;", 1},
    {"W", "send_cmd_rx", "FA; 14", 1},
    {"b", "send_morse", "CQ CQ DE PA0XYZ", 1},
    {"\xbb", "stop_morse", "", 1},
    {"\xbc", "wait_morse", "", 1},
    {"\x94", "send_voice_mem", "1", 1},
    {"\x8b", "get_dcd", "", 1},
    {"\x8d", "set_twiddle", "5", 1},
    {"\x8e", "get_twiddle", "", 1},
    {"\x97", "uplink", "1", 1},
    {"\x95", "set_cache", "500", 1},
    {"\x96", "get_cache", "", 1},
    {"2", "power2mW", "0.5 7000000 USB", 1},
    {"4", "mW2power", "50000 7000000 USB", 1},
    {"1", "dump_caps", "", -1},
    {"3", "dump_conf", "", 1},
    {"\x8f", "dump_state", "", -1},
    {"\xf0", "chk_vfo", "", 1},
    {"\xf2", "set_vfo_opt", "1", 1},
    {"\xf3", "get_vfo_info", "VFOA", 1},
    {"\xf5", "get_rig_info", "", 1},
    {"\xf4", "get_vfo_list", "", 1},
    {"\xf6", "get_modes", "", 1},
    {"\xf9", "get_clock", "", 1},
    {"\xf8", "set_clock", "20240101120000.000+01", 1},
    {"\xf1", "halt", "", 1},
    {"\x8c", "pause", "1", 1},
    {"\x98", "password", "secret", 1},
    {"\xf7", "get_mode_bandwidths", "USB", 1},
    {"\xa0", "set_separator", "x", 1},
    {"\xa1", "get_separator", "", 1},
    {"\xa2", "set_lock_mode", "1", 1},
    {"\xa3", "get_lock_mode", "", 2},
    {"\xa4", "send_raw", "icom_term_none 0xfe", 1},
};

// Counts line breaks, so text after the last one is not counted as a line.
size_t lineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The lines of `text` after the first `skip`.
std::string afterLines(const std::string& text, size_t skip) {
  // With "USB\n1200\n7074000\n" and a skip of 2, the position goes from 0 to 4 to 9, which leaves
  // "7074000\n". The test skips one line fewer than the text has, so each search meets a line
  // break.
  size_t at = 0;
  for (size_t i = 0; i < skip && at != std::string::npos; ++i) at = text.find('\n', at) + 1;
  return at == std::string::npos ? "" : text.substr(at);
}

TEST(RigctlSession, EveryHamlibCommandIsAnsweredOnceAndTheNextOneRuns) {
  for (const HamlibCommand& c : kHamlibTable) {
    std::string longReply;
    // The long name comes first, so its reply is the one the short name is compared with.
    std::vector<std::string> names = {std::string("\\") + c.longName};
    if (*c.shortName != 0) names.emplace_back(c.shortName);
    for (const std::string& name : names) {
      const std::string request = name + (*c.args != 0 ? " " : "") + c.args;
      // A new receiver and session for each name, so that a set made under one name cannot change
      // the reply under the other.
      FakeRig rig;
      RigctlSession session(rig);
      std::string out;
      ASSERT_TRUE(session.receive(request + "\nf\n", out)) << request;
      // One line for the command and one for the "f" after it; this also keeps the subtraction
      // below from wrapping around.
      ASSERT_GE(lineCount(out), 2u) << request;
      const size_t lines = lineCount(out) - 1;
      if (c.lines > 0) {
        EXPECT_EQ(lines, static_cast<size_t>(c.lines)) << request << "\n" << out;
      }
      // The short name is answered as the long one.
      if (longReply.empty()) longReply = out;
      // In the first pass this compares the reply with itself; it tests something only for the
      // short name.
      EXPECT_EQ(out, longReply) << request;
      EXPECT_EQ(afterLines(out, lines), "7074000\n") << request << "\n" << out;

      // In the extended form: the header record first, one RPRT last.
      out.clear();
      // The same session again, now with ";" between the records. The "f" on the second line has
      // no prefix and so still answers in the default form.
      ASSERT_TRUE(session.receive(";" + request + "\nf\n", out)) << request;
      const std::string header = std::string(c.longName) + ":";
      // A command of the bare form has neither header nor RPRT, so the checks below do not fit it
      // and its whole reply is compared here.
      if (std::string_view(c.longName) == "chk_vfo") {
        EXPECT_EQ(out, "ChkVFO: 0\n7074000\n");
        continue;
      }
      // A search backwards from position 0 can match only there, so this tests that the reply
      // starts with the header.
      EXPECT_EQ(out.rfind(header, 0), 0u) << request << "\n" << out;
      // The default reply to "f" has no RPRT, so the last one found belongs to the command, and
      // only the frequency may follow its line.
      const std::string tail = out.substr(out.rfind("RPRT "));
      EXPECT_EQ(tail.substr(tail.find('\n') + 1), "7074000\n") << request << "\n" << out;
      // First and last RPRT are the same one. A command that adds "RPRT 0" to its default reply,
      // as get_lock_mode does, must not get a second one here.
      EXPECT_EQ(out.find("RPRT "), out.rfind("RPRT ")) << request << "\n" << out;
    }
  }
}

TEST(RigctlSession, CommandMissingItsArgumentsGetsOneReply) {
  // Each request is at least one argument short, so no handler runs. The code is -11 for a command
  // the receiver lacks and -1 for a supported one such as M; the check below accepts both.
  for (const char* request : {"S 1\n", "K 7000000 USB\n", "\\send_morse\n", "b\n", "M USB\n",
                              "\\send_raw\n", "h 1\n", "W FA;\n"}) {
    FakeRig rig;
    RigctlSession session(rig);
    std::string out;
    ASSERT_TRUE(session.receive(request, out)) << request;
    // A second line would mean that an argument had been run as a command of its own.
    EXPECT_EQ(lineCount(out), 1u) << request << out;
    EXPECT_EQ(out.rfind("RPRT -", 0), 0u) << request << out;
  }
}

}  // namespace
}  // namespace pr2250
