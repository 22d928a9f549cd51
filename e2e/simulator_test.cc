// The receiver simulator end to end: the console in tmux tunes, the simulator decodes
// and logs; the simulator's own front panel in a pane of its own, and its ways out.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "e2e/console.h"
#include "e2e/simulator_process.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

struct LogFrame {
  int64_t ms;          // milliseconds of the day
  std::string fields;  // from "address=" on
  int32_t frequency;
};

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The "frame" lines of the log: 2026-12-22T19:30:01.125 frame BF .. 80 address=...
std::vector<LogFrame> framesOf(const std::vector<std::string>& lines) {
  std::vector<LogFrame> frames;
  for (const std::string& line : lines) {
    if (line.size() < 24 || line.compare(24, 6, "frame ") != 0) continue;
    const int64_t ms =
        ((std::stoll(line.substr(11, 2)) * 60 + std::stoll(line.substr(14, 2))) * 60 +
         std::stoll(line.substr(17, 2))) *
            1000 +
        std::stoll(line.substr(20, 3));
    const size_t fields = line.find("address=");
    const size_t frequency = line.find("frequency=");
    frames.push_back({ms, line.substr(fields), std::stoi(line.substr(frequency + 10))});
  }
  return frames;
}

// Polls the log until `count` frame lines match `wanted` in their fields.
bool waitForFrames(const std::string& log, const std::string& wanted, size_t count = 1,
                   milliseconds deadline = milliseconds(10'000)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    size_t seen = 0;
    for (const LogFrame& f : framesOf(readLines(log)))
      if (f.fields.find(wanted) != std::string::npos) ++seen;
    if (seen >= count) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

TEST(Simulator, FollowsTheConsoleAndCountsTheContinuousTuningRate) {
  // Given the console's COM1 on the simulator's link, should log each setting the operator
  // makes, and continuous tuning at the line's 50 frames a second.
  Console console;
  const std::string link = console.dir().file("receiver-line");
  const std::string log = console.dir().file("receiver.log");
  SimulatorProcess simulator({"--link", link, "--log", log}, console.dir().file("sim.out"));
  ASSERT_TRUE(waitForPath(link));
  TmuxSession& tmux = console.start({"--com1", link});
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.sendKeys({"F6"});  // from the database dialog to the panel

  tmux.typeText("14235.67");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(
      waitForFrames(log, "address=63 frequency=14235670 mode=FSK filter=1.2kHz agc=medium"));
  tmux.click(62, 4);  // USB
  ASSERT_TRUE(waitForFrames(log, "frequency=14235670 mode=USB filter=1.2kHz"));
  tmux.click(62, 12);  // 0.3 kHz
  ASSERT_TRUE(waitForFrames(log, "frequency=14235670 mode=USB filter=0.3kHz agc=medium"));
  tmux.click(62, 18);  // short AGC
  ASSERT_TRUE(waitForFrames(log, "mode=USB filter=0.3kHz agc=short bfo=128"));

  // Continuous tuning in 10 Hz steps for a little more than a second.
  tmux.sendKeys({"KP+"});
  EXPECT_TRUE(waitForFrames(log, "mode=USB filter=0.3kHz agc=short", 4 + 70));
  tmux.sendKeys({"q"});
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  simulator.signal(SIGTERM);
  EXPECT_EQ(simulator.waitForExit(), 0);

  const std::vector<std::string> lines = readLines(log);
  const std::vector<LogFrame> frames = framesOf(lines);
  ASSERT_GE(frames.size(), 4u + 70u);
  // The run: each frame 10 Hz above the one before; its first frames may have waited.
  std::vector<LogFrame> run;
  for (size_t i = 4; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].frequency, 14'235'670 + 10 * static_cast<int32_t>(i - 3)) << lines[i];
    run.push_back(frames[i]);
  }
  const LogFrame& first = run[5];
  const LogFrame& last = run.back();
  const double rate = 1000.0 * static_cast<double>(run.size() - 6) / (last.ms - first.ms);
  EXPECT_GE(rate, 49.0);
  EXPECT_LE(rate, 50.5);
  std::cout << "continuous tuning: " << run.size() << " frames, " << rate << " frames/s\n";

  EXPECT_TRUE(lines.front().starts_with("# listening on /dev/pts/")) << lines.front();
  EXPECT_TRUE(lines.front().ends_with(" (link " + link + ") for receiver 63")) << lines.front();
  const std::string mhz = std::to_string(last.frequency);  // eight digits from 14,235,680 on
  EXPECT_EQ(lines.back(),
            "# ended: receiver 63: " + mhz.substr(0, 2) + "." + mhz.substr(2, 3) + "." +
                mhz.substr(5) + " Hz USB, filter 0.3 kHz, AGC short, BFO 128; " +
                std::to_string(frames.size()) + " frames, 0 for other addresses, 0 malformed");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)))
      << "the link goes with the simulator";
}

}  // namespace
}  // namespace e2e
