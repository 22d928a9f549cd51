// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the operator on the FREQUENCY DATABASE list of a full database (16,380 entries)
// with the whole console on a pseudo-terminal and a second pseudo-terminal as the COM
// port, and prints, median and worst: the time from a key in the list (Down, PgDn, End)
// to the updated screen having been written to the terminal, on 80 x 25 and again on
// 200 x 60 with the comments shown, and from Tune (Alt+T) to the first byte of its frame
// on the serial line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/remote_app.h"
#include "bench/big_database.h"
#include "bench/console_on_pty.h"
#include "bench/in_process_terminals.h"
#include "bench/line_watcher.h"
#include "bench/timing.h"
#include "database/frequency_index.h"
#include "database_window/database_dialog.h"
#include "link/frame_builder.h"
#include "link/serial_link.h"
#include "panel/database_dialog_ref.h"
#include "platform/serial/real_serial_device.h"
#include "platform/system/clock.h"
#include "platform/system/data_dir.h"
#include "platform/system/temp_dir.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/pseudo_terminal.h"

namespace {

using pr2250::bench::ms;

using Steady = std::chrono::steady_clock;

constexpr int kKeys = 200;

using pr2250::bench::LineWatcher;

void printFigures(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-46s %d keys: median %.3f ms, worst %.3f ms\n", what,
              static_cast<int>(times.size()), times[times.size() / 2], times.back());
}

}  // namespace

int main() {
  platform::TempDir temp;
  platform::RealDataDir dir(temp.path());
  pr2250::bench::WriteBigDatabase(dir);
  temp.write("Plessey.SYS", pr2250::bench::presetsOnCom1());

  std::optional<pr2250::bench::InProcessTerminals> ends =
      pr2250::bench::openInProcessTerminals(80, 25);
  if (!ends) return 1;
  const int serialMaster = ends->serialMaster;
  const std::string& serialSlave = ends->serialSlave;
  platform::PseudoTerminal* console = ends->console.get();
  platform::NcursesTerminal* terminal = ends->terminal.get();

  platform::SystemClock clock;
  platform::RealSerialDevice device;
  pr2250::SerialLink link(clock, device, {serialSlave, serialSlave, serialSlave, serialSlave});
  LineWatcher line(serialMaster);
  pr2250::RemoteApp app(toolkit::Environment{*terminal, *terminal, clock}, {dir, link});
  auto* database = static_cast<pr2250::DatabaseDialog*>(app.databaseDialog());
  if (!app.started() || database == nullptr ||
      app.database().FrequencyIndex->count() != pr2250::kMaxCollectionSize) {
    terminal->restore();
    std::fprintf(stderr, "the console did not start on the full database\n");
    return 1;
  }
  app.processPendingInput();
  (void)console->takeOutput();

  // Each key: typed, read by the loop, handled, and the changed screen written out.
  const auto keyToScreen = [&](const char* bytes) {
    const auto typed = Steady::now();
    console->type(bytes);
    terminal->wait(std::chrono::milliseconds(1000));
    app.processPendingInput();
    const double took = ms(Steady::now() - typed);
    if (console->takeOutput().empty()) {
      terminal->restore();
      std::fprintf(stderr, "a key left the screen as it was (focus %d)\n", database->list->focused);
      std::exit(1);
    }
    return took;
  };
  struct ListKeys {
    std::vector<double> down, pageDown, end;
  };
  const auto listKeys = [&] {
    ListKeys keys;
    for (int i = 0; i < kKeys; ++i) keys.down.push_back(keyToScreen("\033OB"));
    for (int i = 0; i < kKeys; ++i) keys.pageDown.push_back(keyToScreen("\033[6~"));
    for (int i = 0; i < kKeys; ++i) {
      (void)keyToScreen("\033OA");                // one up, so that End moves
      keys.end.push_back(keyToScreen("\033OF"));  // End: the page's last line
    }
    return keys;
  };
  const ListKeys small = listKeys();

  std::vector<double> tune;
  for (int i = 0; i < kKeys; ++i) {
    (void)keyToScreen("\033OA");  // another entry each time
    const size_t firstByte = line.bytes();
    const auto typed = Steady::now();
    console->type("\033t");
    terminal->wait(std::chrono::milliseconds(1000));
    app.processPendingInput();
    if (!line.waitFor(firstByte + 7)) {
      terminal->restore();
      std::fprintf(stderr, "Tune %d: no frame on the line\n", i);
      return 1;
    }
    tune.push_back(ms(line.arrival(firstByte) - typed));
    (void)console->takeOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // no pacing wait
  }
  // The same keys on a terminal of 200 x 60, where the list shows 43 lines, each with
  // its record's comment.
  console->resize(200, 60);
  raise(SIGWINCH);  // the kernel sends it only to the terminal's own processes
  terminal->wait(std::chrono::milliseconds(1000));
  // The repaint of the whole larger screen is more than the pseudo-terminal holds.
  (void)console->takeOutputOf([&] { app.processPendingInput(); });
  const bool comments = database->list->commentsShown();
  const int lines = database->list->size().y;
  const ListKeys large = listKeys();
  const size_t commentReads = database->list->comments().reads();
  const int focused = database->list->focused;
  terminal->restore();

  std::printf("FREQUENCY DATABASE list on %d entries (focus ended at %d)\n",
              app.database().FrequencyIndex->count(), focused);
  std::printf("80x25, 8 lines, no comments:\n");
  printFigures("Down, key to screen written:", small.down);
  printFigures("PgDn, key to screen written:", small.pageDown);
  printFigures("End, key to screen written:", small.end);
  printFigures("Tune, key to first frame byte on the line:", tune);
  std::printf("200x60, %d lines, comments %s (%zu records read for them):\n", lines,
              comments ? "shown" : "NOT SHOWN", commentReads);
  printFigures("Down, key to screen written:", large.down);
  printFigures("PgDn, key to screen written:", large.pageDown);
  printFigures("End, key to screen written:", large.end);
  return comments ? 0 : 1;
}
