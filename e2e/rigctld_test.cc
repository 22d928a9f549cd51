// The rigctld server end to end: Hamlib's own client tunes the console, whose frames
// are read off the pseudo-terminal COM port and whose panel is read off the screen.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
  // What arrives until `lines` line ends came or five seconds passed.
  std::string receive(int lines) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::count(got.begin(), got.end(), '\n') < lines &&
           std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[512];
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

}  // namespace
}  // namespace e2e
