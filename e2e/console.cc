// SPDX-License-Identifier: GPL-3.0-or-later
// Building the data directory and starting the console for a test.
#include "e2e/console.h"

#include <fstream>
#include <iterator>

namespace e2e {

// Prepares an end-to-end run of the console: the constructor fills the data folder, a test may
// change it, and start() then launches the binary there with the pseudo-terminal as its line. The
// catalogue is read from a path fixed at build time; a file that cannot be opened gives an empty
// vector.
std::vector<unsigned char> shippedModeCatalogue() {
  std::ifstream in(PR2250RC_TRANSMIS_MOD, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The address goes into bytes 0 to 3, lowest first (63 gives 3F 00 00 00), and the port index into
// byte 16.
std::vector<unsigned char> presetsFile(int address, int portIndex) {
  std::vector<unsigned char> b = {0,    0, 0, 0,    0xD6, 0x06, 0, 0, 0x20,
                                  0x03, 0, 0, 0xB0, 0x04, 0,    0, 0, 0};
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<unsigned char>(static_cast<unsigned>(address) >> (8 * i));
  b[16] = static_cast<unsigned char>(portIndex);
  return b;
}

Console::Console() {
  dir_.write("TRANSMIS.MOD", shippedModeCatalogue());
  dir_.write("LISTFREQ.HRD", {});
  dir_.write("Plessey.SYS", presetsFile(63, 0));
}

std::vector<std::string> Console::command(std::vector<std::string> extraArgs) {
  std::vector<std::string> argv = {PR2250RC_BINARY, "--com1", line_.slavePath()};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  return argv;
}

// A second call replaces the session, so references from the first no longer hold.
TmuxSession& Console::start(std::vector<std::string> extraArgs, const PaneSetup& pane) {
  session_ = std::make_unique<TmuxSession>(command(std::move(extraArgs)), dir_.path(), pane);
  return *session_;
}

bool focusThePanel(TmuxSession& tmux) {
  if (!tmux.waitFor("10.000.000")) return false;
  tmux.sendKeys({"F6"});
  return true;
}

}  // namespace e2e
