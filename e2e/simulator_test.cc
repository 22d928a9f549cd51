// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver simulator end to end: the console in tmux tunes, the simulator decodes
// and logs; the simulator's own front panel in a pane of its own, and its ways out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();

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
  const std::string tens = std::to_string(last.frequency / 10);  // seven digits from 14,235,680 on
  const std::string hertz = std::to_string(last.frequency);      // eight digits
  const std::string dotted = hertz.substr(0, 2) + "." + hertz.substr(2, 3) + "." + hertz.substr(5);
  EXPECT_EQ(lines.back(), "# ended: receiver 63: " + dotted + " (" + tens.substr(0, 5) + "." +
                              tens.substr(5) + " kHz) USB, filter 0.3 kHz, AGC short, BFO 128; " +
                              std::to_string(frames.size()) +
                              " frames, 0 for other addresses, 0 malformed");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)))
      << "the link goes with the simulator";
}

// Writes raw bytes to the line, as a sender would.
void send(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream line(path, std::ios::binary);
  line.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

struct EndCase {
  const char* name;
  int signal;        // 0: the q key
  const char* term;  // the terminal type in the pane
};

class SimulatorPanelTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(SimulatorPanelTest, ShowsFramesLiveAndEndsCleanly) {
  // Given the simulator on a terminal, should redraw its panel for each frame and end on
  // the signal or key with status 0, the terminal restored and the summary printed.
  TempDir dir;
  const std::string link = dir.file("line");
  TmuxSession tmux({simulatorBinary(), "--link", link, "--address", "5"}, dir.path(),
                   PaneSetup{120, 25, GetParam().term, "C.UTF-8"});
  ASSERT_TRUE(tmux.waitFor("PR 2250 receiver simulator")) << tmux.screenText();
  ASSERT_TRUE(tmux.waitFor("no frame yet")) << tmux.screenText();
  ASSERT_TRUE(waitForPath(link));
  send(link, {0x85, 0x67, 0x35, 0x42, 0x95, 0x0C, 0x00, 0x64, 0xBF, 0, 0, 0, 0xB1, 8, 0, 0x80});
  EXPECT_TRUE(tmux.waitFor("14.235.670 (14235.67 kHz)")) << tmux.screenText();
  EXPECT_TRUE(tmux.waitFor("Other addr. 1")) << tmux.screenText();
  send(link, {0x85, 0x67, 0x35, 0x42, 0x95, 0x0C, 0x40, 0x64});
  EXPECT_TRUE(tmux.waitFor("byte 6 not 0 (40)")) << tmux.screenText();

  if (GetParam().signal == 0) {
    tmux.sendKeys({"q"});
  } else {
    ASSERT_EQ(kill(tmux.programPid(), GetParam().signal), 0);
  }
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_TRUE(tmux.waitFor("receiver 5: 14.235.670 (14235.67 kHz) USB")) << tmux.screenText();
  EXPECT_NE(
      tmux.joinedText().find("receiver 5: 14.235.670 (14235.67 kHz) USB, filter 0.3 kHz, "
                             "AGC short, BFO 100; 1 frame, 1 for other addresses, 1 malformed"),
      std::string::npos)
      << tmux.joinedText();
  EXPECT_EQ(tmux.screenText().find("PR 2250 receiver simulator"), std::string::npos)
      << "the panel is gone with the alternate screen";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

INSTANTIATE_TEST_SUITE_P(Ends, SimulatorPanelTest,
                         ::testing::Values(EndCase{"QKey", 0, "tmux-256color"},
                                           EndCase{"Sigint", SIGINT, "screen"},
                                           EndCase{"Sigterm", SIGTERM, "tmux-256color"},
                                           EndCase{"Sighup", SIGHUP, "tmux-256color"}),
                         [](const auto& info) { return std::string(info.param.name); });

// utime + stime of a process, in milliseconds.
double cpuMs(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;  // utime and stime are fields 14 and 15
  long long utime = 0, stime = 0;
  fields >> utime >> stime;
  return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(Simulator, PanelWithoutAKeyboardWaitsQuietly) {
  // Given the panel on a terminal but standard input from /dev/null (always readable),
  // should draw, take frames and sleep between them instead of spinning on the input.
  TempDir dir;
  PseudoTerminal screen;
  const std::string link = dir.file("line");
  SimulatorProcess simulator({"--link", link}, screen.slavePath());
  ASSERT_TRUE(waitForPath(link));
  send(link, {0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80});
  std::string shown;
  for (int i = 0; i < 100 && shown.find("10000.00 kHz") == std::string::npos; ++i) {
    const std::vector<uint8_t> bytes = screen.read(milliseconds(100));
    shown.append(bytes.begin(), bytes.end());
  }
  EXPECT_NE(shown.find("10000.00 kHz"), std::string::npos);
  const double before = cpuMs(simulator.pid());
  (void)screen.read(milliseconds(1500));
  EXPECT_LT(cpuMs(simulator.pid()) - before, 500.0) << "it spins";
  simulator.signal(SIGTERM);
  (void)screen.read(milliseconds(200));
  EXPECT_EQ(simulator.waitForExit(), 0);
}

TEST(Simulator, RefusesWhatItCannotListenOn) {
  // Given a device that is not there, or a file where the link should go, should say so and
  // end with status 1, leaving the file alone.
  TempDir dir;
  dir.write("taken", {'x'});
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {{{"--device", dir.file("ttyUSB9")},
                         "pr2250rc-sim: " + dir.file("ttyUSB9") + ": No such file or directory\n"},
                        {{"--link", dir.file("taken")},
                         "pr2250rc-sim: " + dir.file("taken") +
                             ": exists and is not a link to a pseudo-terminal; not replaced\n"}};
  for (const Case& c : cases) {
    std::vector<std::string> argv{simulatorBinary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult result = runProcess(argv);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, c.message);
  }
  EXPECT_EQ(dir.read("taken"), std::vector<uint8_t>{'x'});
}

}  // namespace
}  // namespace e2e
