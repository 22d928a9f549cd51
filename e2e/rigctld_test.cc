// SPDX-License-Identifier: GPL-3.0-or-later
// The rigctld server end to end: Hamlib's own clients (rigctl and the Python bindings)
// tune the console, whose frames are read off the pseudo-terminal COM port and whose
// panel is read off the screen; raw clients pipeline, half-close, fill every place and send
// lines meant to break it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "e2e/console.h"
#include "e2e/frames.h"
#include "platform/net/free_port.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<uint8_t>;

// A raw protocol client that stays connected.
class RawClient {
 public:
  explicit RawClient(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(fd_); }
  bool connected() const { return connected_; }
  void send(const std::string& text) {
    ASSERT_EQ(::send(fd_, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  }
  void endSending() { ASSERT_EQ(shutdown(fd_, SHUT_WR), 0); }
  // Whether the server closed the connection within five seconds, with nothing more.
  bool closedByServer() {
    pollfd p{fd_, POLLIN, 0};
    char byte = 0;
    return poll(&p, 1, 5000) == 1 && recv(fd_, &byte, 1, 0) == 0;
  }
  // What arrives until `lines` line ends came or ten seconds passed.
  std::string receive(int lines) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::count(got.begin(), got.end(), '\n') < lines &&
           std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
  bool connected_ = false;
};

struct FrameSetting {
  int32_t hertz;
  int modeCode;    // byte 5, bits 3..0
  int filterCode;  // byte 4, bits 7..5
  int agcCode;     // byte 4, bits 4..2
};

FrameSetting decode(const Bytes& frame) {
  const uint8_t* f = frame.data();
  return {frameHertz(f), frameModeCode(f), frameFilterCode(f), frameAgcCode(f)};
}

// Opens the rig "Hamlib NET rigctl" at the address in argv[1] as `rig`.
const std::string kHamlibPrologue =
    "import sys, time, Hamlib\n"
    "Hamlib.rig_set_debug(Hamlib.RIG_DEBUG_NONE)\n"
    "rig = Hamlib.Rig(Hamlib.RIG_MODEL_NETRIGCTL)\n"
    "rig.set_conf('rig_pathname', sys.argv[1])\n"
    "rig.open()\n";

bool hamlibPythonInstalled() {
  return runProcess({"/usr/bin/python3", "-c", "import Hamlib"}).status == 0;
}

class RigctldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (runProcess({"sh", "-c", "command -v rigctl"}).status != 0) {
      GTEST_SKIP() << "rigctl (libhamlib-utils) is not installed";
    }
    port_ = platform::freeLoopbackPort();
    tmux_ = &console_.start({"--rigctld=" + std::to_string(port_)});
    ASSERT_TRUE(tmux_->waitFor("10.000.000")) << tmux_->screenText();
  }
  void TearDown() override {
    if (tmux_ == nullptr) return;
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }

  // One rigctl run against the console; its output (rigctl exits 0 even on failure).
  std::string rigctl(std::vector<std::string> commands) {
    std::vector<std::string> argv = {"rigctl", "-m", "2", "-r",
                                     "127.0.0.1:" + std::to_string(port_)};
    argv.insert(argv.end(), commands.begin(), commands.end());
    return runProcess(argv).output;
  }

  // A script run by the system's Python with Hamlib's bindings, given the server's
  // HOST:PORT as its argument; what it printed.
  std::string hamlibPython(const std::string& script) {
    return runProcess({"/usr/bin/python3", "-c", kHamlibPrologue + script,
                       "127.0.0.1:" + std::to_string(port_)})
        .output;
  }

  FrameSetting nextFrame() {
    const Bytes bytes = console_.line().read(kFrameWait, kFrameSize);
    EXPECT_EQ(bytes.size(), kFrameSize) << "no frame, or more than one";
    return bytes.size() >= kFrameSize ? decode(bytes) : FrameSetting{};
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
  uint16_t port_ = 0;
};

TEST_F(RigctldTest, SetsFromHamlibReachTheLineAndThePanel) {
  // Given the start-up setting (10 MHz, FSK, 1.2 kHz, medium), each set should send one
  // frame with the new setting and show it on the panel.
  rigctl({"F", "7050000"});
  FrameSetting frame = nextFrame();
  EXPECT_EQ(frame.hertz, 7'050'000);
  EXPECT_EQ(frame.modeCode, 0x8);
  EXPECT_TRUE(tmux_->waitFor("7.050.000")) << tmux_->screenText();

  rigctl({"M", "USB", "1200"});
  frame = nextFrame();
  EXPECT_EQ(frame.hertz, 7'050'000);
  EXPECT_EQ(frame.modeCode, 0xC);
  EXPECT_EQ(frame.filterCode, 0b101);
  EXPECT_TRUE(tmux_->waitFor("(•)      U S B")) << tmux_->screenText();

  rigctl({"M", "CW", "0"});
  frame = nextFrame();
  EXPECT_EQ(frame.modeCode, 0xD);
  EXPECT_EQ(frame.filterCode, 0b100);
  EXPECT_TRUE(tmux_->waitFor("(•)    0.3 kHz")) << tmux_->screenText();

  rigctl({"L", "AGC", "3"});
  frame = nextFrame();
  EXPECT_EQ(frame.agcCode, 0b011);
  EXPECT_TRUE(tmux_->waitFor("(•)    Long")) << tmux_->screenText();
}

TEST_F(RigctldTest, FrequencyTypedOnThePanelIsWhatTheNextGetSays) {
  tmux_->sendKeys({"F6"});
  tmux_->typeText("5505");
  tmux_->sendKeys({"Enter"});
  EXPECT_EQ(nextFrame().hertz, 5'505'000);
  EXPECT_NE(rigctl({"f"}).find("5505000\n"), std::string::npos);
}

TEST_F(RigctldTest, ClientsShareTheStateAndALostClientCostsNothing) {
  RawClient watcher(port_);
  ASSERT_TRUE(watcher.connected());
  {
    // Gone in the middle of a command.
    RawClient lost(port_);
    ASSERT_TRUE(lost.connected());
    lost.send("F 70");
  }
  rigctl({"F", "3500000"});
  EXPECT_EQ(nextFrame().hertz, 3'500'000);
  watcher.send("f\n+m\n");
  EXPECT_EQ(watcher.receive(5), "3500000\nget_mode:\nMode: RTTY\nPassband: 1200\nRPRT 0\n");
  EXPECT_TRUE(tmux_->waitFor("3.500.000")) << tmux_->screenText();
}

TEST_F(RigctldTest, OutOfRangeFrequencyIsRefusedAndSendsNothing) {
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  client.send("F 30000000\n");
  EXPECT_EQ(client.receive(1), "RPRT -1\n");
  EXPECT_TRUE(console_.line().read(milliseconds(300)).empty());
}

TEST_F(RigctldTest, LinesMeantToBreakTheServerAreEachAnsweredOnce) {
  // Given a glued argument before '?', a level no int holds, and commands the receiver
  // lacks with arguments that are command letters, should answer each once, send no
  // frame and go on serving.
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  client.send("LAGC ?\nL AGC 1e10\n\\send_morse CQ\nS 1 VFOB\nI 7000000\n+Z 100\nT 0\nf\n");
  EXPECT_EQ(client.receive(9),
            "RPRT -1\nRPRT -1\nRPRT -11\nRPRT -11\nRPRT -11\nset_xit: 100\nRPRT -11\n"
            "RPRT 0\n10000000\n");
  EXPECT_TRUE(console_.line().read(kQuiet).empty());
  client.send("_\n");
  EXPECT_EQ(client.receive(1).rfind("Plessey PR 2250, pr2250rc ", 0), 0u);
}

TEST_F(RigctldTest, DataModesFromHamlibTuneThePlainModeOnce) {
  if (!hamlibPythonInstalled()) GTEST_SKIP() << "python3-hamlib is not installed";
  // Given WSJT-X's Data/Pkt mode set through Hamlib with the passband unchanged, should
  // send one frame of USB (then LSB), show it on the panel, and read the client's own
  // mode back. A second set of the same mode after the library's cache has expired
  // sends nothing.
  const std::string printed = hamlibPython(
      "for mode in (Hamlib.RIG_MODE_PKTUSB, Hamlib.RIG_MODE_PKTLSB):\n"
      "    rig.set_mode(mode, -1)\n"
      "    print('set', rig.error_status)\n"
      "    time.sleep(1.5)\n"
      "    print(Hamlib.rig_strrmode(rig.get_mode()[0]))\n"
      "    rig.set_mode(mode, -1)\n"
      "    print('again', rig.error_status)\n"
      "    time.sleep(1.5)\n"
      "rig.close()\n");
  EXPECT_EQ(printed, "set 0\nPKTUSB\nagain 0\nset 0\nPKTLSB\nagain 0\n");
  // The script has ended: every frame it caused is on the line.
  const Bytes frames = console_.line().read(kQuiet);
  ASSERT_EQ(frames.size(), 2 * kFrameSize) << "one frame per mode change";
  EXPECT_EQ(frameModeCode(frames.data()), 0xC);
  EXPECT_EQ(frameFilterCode(frames.data()), 0b101);
  EXPECT_EQ(frameModeCode(frames.data() + kFrameSize), 0x9);
  EXPECT_TRUE(tmux_->waitFor("(•)      L S B")) << tmux_->screenText();
  // Another client reads the receiver's own mode.
  RawClient other(port_);
  other.send("m\n");
  EXPECT_EQ(other.receive(2), "LSB\n1200\n");
}

TEST_F(RigctldTest, APassbandAskedForIsNeverCut) {
  // Given CQRLOG's mode buttons' passbands, should send the narrowest filter at least as
  // wide: 8.0 kHz for a voice passband, 1.2 kHz for 500 Hz.
  const struct {
    const char* mode;
    const char* passband;
    int filterCode;
    const char* panel;
  } cases[] = {{"USB", "1800", 0b110, "(•)    8.0 kHz"},
               {"AM", "3000", 0b110, "(•)    8.0 kHz"},
               {"RTTY", "500", 0b101, "(•)    1.2 kHz"},
               {"CW", "300", 0b100, "(•)    0.3 kHz"}};
  for (const auto& c : cases) {
    rigctl({"M", c.mode, c.passband});
    EXPECT_EQ(nextFrame().filterCode, c.filterCode) << c.mode << " " << c.passband;
    EXPECT_TRUE(tmux_->waitFor(c.panel)) << tmux_->screenText();
  }
}

TEST_F(RigctldTest, HamlibsNarrowAndWideAreTheNextFilters) {
  // Hamlib's client library takes a mode's first narrower filter in the capabilities as
  // its Narrow passband and the first wider as Wide; rigctl prints what it took.
  const std::string caps = rigctl({"1"});
  for (const char* line : {"\tUSB\tNormal: 8.0000 kHz,\tNarrow: 1.2000 kHz,\tWide: 0.0 Hz\n",
                           "\tLSB\tNormal: 8.0000 kHz,\tNarrow: 1.2000 kHz,\tWide: 0.0 Hz\n",
                           "\tAM\tNormal: 8.0000 kHz,\tNarrow: 1.2000 kHz,\tWide: 0.0 Hz\n",
                           "\tCW\tNormal: 300.0 Hz,\tNarrow: 100.0 Hz,\tWide: 1.2000 kHz\n",
                           "\tRTTY\tNormal: 1.2000 kHz,\tNarrow: 300.0 Hz,\tWide: 8.0000 kHz\n"}) {
    EXPECT_NE(caps.find(line), std::string::npos) << line << "\n" << caps;
  }
}

TEST_F(RigctldTest, CqrlogsPollAndModeButtonsAsItSendsThem) {
  // CQRLOG 2.5.2 (rig model 2, rigctld not started by it) polls "fmv" every 500 ms and
  // reads each reply whole; its SSB and AM buttons at 10 MHz send these passbands.
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  client.send("fmv\n");
  EXPECT_EQ(client.receive(4), "10000000\nRTTY\n1200\nVFOA\n");
  client.send("M LSB 1800\n");
  EXPECT_EQ(client.receive(1), "RPRT 0\n");
  FrameSetting frame = nextFrame();
  EXPECT_EQ(frame.modeCode, 0x9);
  EXPECT_EQ(frame.filterCode, 0b110);
  client.send("fmv\nM AM 3000\nfmv\n");
  EXPECT_EQ(client.receive(9), "10000000\nLSB\n8000\nVFOA\nRPRT 0\n10000000\nAM\n8000\nVFOA\n");
  frame = nextFrame();
  EXPECT_EQ(frame.filterCode, 0b110);
  EXPECT_TRUE(tmux_->waitFor("(•)       A M")) << tmux_->screenText();
}

TEST_F(RigctldTest, OneByteCommandsAreAnsweredAndUnknownOnesTakeTheirLine) {
  // Given CQRLOG's power button (0x87 1) between its polls, and commands in no table
  // with arguments that are command letters, should answer each once and run no
  // argument as a command.
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  client.send("\x87 1\n+f +m +v\n\x88\n\x80 1\n\\foo 1\n+\\foo 1\nf\n");
  EXPECT_EQ(client.receive(17),
            "RPRT 0\n"
            "get_freq:\nFrequency: 10000000\nRPRT 0\n"
            "get_mode:\nMode: RTTY\nPassband: 1200\nRPRT 0\n"
            "get_vfo:\nVFO: VFOA\nRPRT 0\n"
            "1\nRPRT -11\nRPRT -11\nfoo: 1\nRPRT -11\n10000000\n");
  client.send("f\n");
  EXPECT_EQ(client.receive(1), "10000000\n") << "no reply line left over";
  EXPECT_TRUE(console_.line().read(kQuiet).empty());
}

TEST_F(RigctldTest, HalfClosedClientGetsItsRepliesThenTheClose) {
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  client.send("f\nm\n");
  client.endSending();
  EXPECT_EQ(client.receive(3), "10000000\nRTTY\n1200\n");
  EXPECT_TRUE(client.closedByServer());
}

TEST_F(RigctldTest, TenThousandPipelinedCommandsAreAllAnswered) {
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  std::string requests;
  for (int i = 0; i < 10'000; ++i) requests += "f\n";
  client.send(requests);
  std::string expected;
  for (int i = 0; i < 10'000; ++i) expected += "10000000\n";
  EXPECT_EQ(client.receive(10'000), expected);
}

// The console's server holds sixteen clients; when a silent one makes room is the
// server's rule, tested on a fake clock beside it.
TEST_F(RigctldTest, SeventeenthClientIsRefusedWhileSixteenAreHeard) {
  std::vector<std::unique_ptr<RawClient>> heard;
  for (int i = 0; i < 16; ++i) {
    heard.push_back(std::make_unique<RawClient>(port_));
    ASSERT_TRUE(heard.back()->connected());
  }
  // Each is served (and so holds its place) before the next test of the limit.
  for (auto& client : heard) {
    client->send("\\chk_vfo\n");
    ASSERT_EQ(client->receive(1), "0\n");
  }
  RawClient refused(port_);
  EXPECT_TRUE(refused.closedByServer());
  heard.front()->send("f\n");
  EXPECT_EQ(heard.front()->receive(1), "10000000\n");
}

TEST(RigctldAddress, NonLoopbackAddressIsWarnedAboutAtTheStart) {
  for (const std::string host : {"127.0.0.1", "0.0.0.0"}) {
    Console console;
    const uint16_t port = platform::freeLoopbackPort();
    TmuxSession& tmux = console.start({"--rigctld=" + host + ":" + std::to_string(port)});
    ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
    tmux.sendKeys({"M-x"});
    EXPECT_EQ(tmux.waitForExit(), 0);
    const std::string warning = "pr2250rc: warning: the rigctld server has no authentication: " +
                                std::string("anyone who can reach ") + host + " port " +
                                std::to_string(port) + " can tune the receiver";
    EXPECT_EQ(tmux.joinedText().find(warning) != std::string::npos, host == "0.0.0.0")
        << tmux.joinedText();
  }
}

}  // namespace
}  // namespace e2e
