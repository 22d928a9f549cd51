// SPDX-License-Identifier: GPL-3.0-or-later
// CQRLOG 2.5.2 as its users run it against the console: its own X server (Xvfb) and
// MariaDB, rig model 2 at the console's rigctld port, its poll, a mode button and a power
// button pressed with xdotool. What passes between them goes through a relay that records
// both directions, so every reply is checked to the byte and a line left over shows.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/background_process.h"
#include "e2e/console.h"
#include "e2e/frames.h"
#include "e2e/x_display.h"
#include "platform/net/free_port.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Generous (its first start, which fills the database, takes about 10 s), yet short
// enough that a start that never ends is named before the test's own time limit.
constexpr std::chrono::seconds kStartLimit{90};
constexpr std::chrono::seconds kStepLimit{30};

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A TCP relay on a loopback port of its own to `target`, recording what passes each way
// for the first client it accepts.
class RecordingRelay {
 public:
  explicit RecordingRelay(uint16_t target) : target_(target) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~RecordingRelay() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  uint16_t port() const { return port_; }
  std::string fromClient() const {
    std::lock_guard lock(mutex_);
    return fromClient_;
  }
  std::string fromServer() const {
    std::lock_guard lock(mutex_);
    return fromServer_;
  }
  // True once the client has gone and the server has closed after its last replies.
  bool finished() const { return finished_; }

 private:
  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  void run() {
    int client = -1;
    while (!stop_ && client < 0) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 100) == 1) client = accept(listener_, nullptr, nullptr);
    }
    if (client < 0) return;
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(target_);
    if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      pass(client, server);
    }
    close(server);
    close(client);
  }
  void pass(int client, int server) {
    bool clientOpen = true;
    while (!stop_) {
      pollfd p[2] = {{client, static_cast<short>(clientOpen ? POLLIN : 0), 0}, {server, POLLIN, 0}};
      if (poll(p, 2, 100) <= 0) continue;
      char buffer[65536];
      if (clientOpen && (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n > 0) {
          append(fromClient_, buffer, n);
          send(server, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
        } else {
          clientOpen = false;
          shutdown(server, SHUT_WR);
        }
      }
      if ((p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = recv(server, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        append(fromServer_, buffer, n);
        send(client, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
      }
    }
    finished_ = true;
  }
  void append(std::string& to, const char* bytes, ssize_t n) {
    std::lock_guard lock(mutex_);
    to.append(bytes, static_cast<size_t>(n));
  }

  uint16_t target_;
  uint16_t port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> finished_ = false;
  mutable std::mutex mutex_;
  std::string fromClient_;
  std::string fromServer_;
  std::thread thread_;
};

// CQRLOG's own world in a temporary folder: an X server, a database server on a socket,
// and a home folder whose login settings connect to it and open log 1 at start.
class CqrlogDesk {
 public:
  // The programs it needs that are not installed, or nothing.
  static std::string missingPrograms() {
    std::string missing;
    for (const char* program : {"Xvfb", "xdotool", "cqrlog", "mariadbd", "mariadb", "unshare"}) {
      if (runProcess({"sh", "-c", std::string("command -v ") + program}).status != 0)
        missing += std::string(" ") + program;
    }
    return missing;
  }

  // How CQRLOG's first start gets a network of its own (as root or in a user namespace),
  // or why it cannot.
  std::optional<std::string> isolation() {
    for (const char* option : {"-n", "-rn"}) {
      if (runProcess({"unshare", option, "true"}).status == 0) {
        isolated_ = {"unshare", option};
        return std::nullopt;
      }
    }
    return "unshare cannot give CQRLOG's first start a network of its own";
  }

  std::optional<std::string> startDisplay() { return display_.start(dir_.path()); }

  // A MariaDB of its own, on a socket only, without accounts (as CQRLOG's own local
  // database runs); running as root needs saying so to the server.
  std::optional<std::string> startDatabase() {
    std::filesystem::create_directory(dir_.file("db"));
    std::vector<std::string> argv = {"mariadbd",
                                     "--no-defaults",
                                     "--datadir=" + dir_.file("db"),
                                     "--socket=" + socket(),
                                     "--pid-file=" + dir_.file("db.pid"),
                                     "--log-error=" + dir_.file("db.err"),
                                     "--skip-networking",
                                     "--skip-grant-tables",
                                     "--character-set-server=utf8",
                                     "--collation-server=utf8_bin",
                                     "--lower-case-table-names=1",
                                     "--innodb-buffer-pool-size=16M",
                                     "--innodb-flush-log-at-trx-commit=2"};
    if (geteuid() == 0) argv.push_back("--user=root");
    database_.emplace(argv, dir_.file("db.out"));
    if (!eventually([&] { return sql("select 1").has_value(); }, kStepLimit))
      return "MariaDB did not start: " + fileText(dir_.file("db.err"));
    return std::nullopt;
  }

  // CQRLOG's first start makes its databases and log 1. It runs without a network of its
  // own, since until its settings are written it would connect to whatever answers on
  // port 4532 (its default rig) and switch it on.
  std::optional<std::string> makeLog() {
    const std::string config = dir_.file("home/.config/cqrlog");
    std::filesystem::create_directories(config);
    std::filesystem::copy("/usr/share/cqrlog/ctyfiles", config + "/ctyfiles",
                          std::filesystem::copy_options::recursive);
    std::ofstream(config + "/cqrlog_login.cfg")
        << "[Login]\nSaveToLocal=0\nServer=localhost\n"
           "User=cqrlog\nPass=cqrlog\nSavePass=1\n"
           "AutoConnect=1\nAutoOpen=1\nLastOpenedLog=1\n"
           "LastLog=1\n\n[Changelog]\nVersion=2.5.2 (001)\n";
    std::vector<std::string> argv = isolated_;
    for (const std::string& word : cqrlogCommand()) argv.push_back(word);
    BackgroundProcess first(argv, dir_.file("cqrlog-first.out"));
    const bool made = eventually(
        [&] {
          return sql("select count(*) from cqrlog001.cqrlog_config") == "1\n" &&
                 display_.window("^New QSO").has_value();
        },
        kStartLimit);
    first.stop();
    if (!made) {
      return "CQRLOG made no log; its windows:\n" + display_.windowNames() +
             tail(dir_.file("cqrlog-first.out"));
    }
    return std::nullopt;
  }

  // Rig 1 is Hamlib's NET rigctl (model 2) at the port, polled every 500 ms, its rigctld
  // not started by CQRLOG; the TRX control window with its power buttons opens at start.
  bool setRig(uint16_t port) {
    const std::string settings =
        "[Window]\nTRX=1\nDetails=0\n\n[TRX]\nPowerButtons=1\n\n[TRX1]\nmodel=2\n"
        "host=127.0.0.1\nRigCtldPort=" +
        std::to_string(port) + "\npoll=500\nRunRigCtld=0\nDesc=PR 2250\n";
    return sql("update cqrlog001.cqrlog_config set config_file='" + settings + "'").has_value();
  }

  void start() { cqrlog_.emplace(cqrlogCommand(), dir_.file("cqrlog.out")); }
  void stop() {
    if (cqrlog_) cqrlog_->stop();
  }
  std::string output() { return tail(dir_.file("cqrlog.out")); }

  const XDisplay& display() const { return display_; }

 private:
  std::string socket() const { return dir_.file("db.sock"); }
  std::vector<std::string> cqrlogCommand() const {
    return {"env",
            "HOME=" + dir_.file("home"),
            "DISPLAY=" + display_.name(),
            "MYSQL_UNIX_PORT=" + socket(),
            "cqrlog",
            "--debug=1"};
  }
  // What the statement printed (tab-separated rows without a header), or nothing on failure.
  std::optional<std::string> sql(const std::string& statement) const {
    const ProcessResult result =
        runProcess({"timeout", "20", "mariadb", "-S", socket(), "-N", "-B", "-e", statement});
    if (result.status != 0) return std::nullopt;
    return result.output;
  }
  static std::string tail(const std::string& path) {
    const std::string text = fileText(path);
    return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
  }

  TempDir dir_;
  std::vector<std::string> isolated_;
  XDisplay display_;
  std::optional<BackgroundProcess> database_;
  std::optional<BackgroundProcess> cqrlog_;
};

// The TRX control window's buttons of CQRLOG 2.5.2 (275 by 326 pixels at its own font).
struct Button {
  const char* name;
  int x;
  int y;
};
constexpr Button kSsb{"SSB", 236, 81};
constexpr Button kAm{"AM", 236, 130};
constexpr Button kPowerOn{"P-ON", 37, 276};
constexpr Button kPowerOff{"P-OFF", 103, 276};

// What the console answers each line CQRLOG sends, given the mode its mode buttons set:
// every reply exactly as long as the client reads it.
std::string expectedReplies(const std::string& sent) {
  struct ModeButton {
    const char* line;
    const char* mode;
    const char* passband;
  };
  const ModeButton buttons[] = {{"M LSB 1800", "LSB", "8000"}, {"M AM 3000", "AM", "8000"}};
  std::string mode = "RTTY";
  std::string passband = "1200";
  std::string replies;
  std::istringstream lines(sent);
  for (std::string line; std::getline(lines, line);) {
    if (line == "fmv") {
      replies += "10000000\n" + mode + "\n" + passband + "\nVFOA\n";
    } else if (line == "\x87 1") {
      replies += "RPRT 0\n";
    } else if (line == "\x87 0") {
      replies += "RPRT -11\n";  // the receiver cannot be switched off from here
    } else {
      const auto* button = std::find_if(std::begin(buttons), std::end(buttons),
                                        [&](const ModeButton& b) { return line == b.line; });
      if (button == std::end(buttons)) {
        ADD_FAILURE() << "CQRLOG sent a line this test does not know: " << line;
        continue;
      }
      replies += "RPRT 0\n";
      mode = button->mode;
      passband = button->passband;
    }
  }
  return replies;
}

class CqrlogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = CqrlogDesk::missingPrograms();
    if (!missing.empty()) {
      GTEST_SKIP() << "CQRLOG's end-to-end test needs" << missing
                   << " (cqrlog, xvfb, xdotool, mariadb-server)";
    }
    if (const auto why = desk_.isolation()) GTEST_SKIP() << *why;
    if (const auto why = desk_.startDisplay()) FAIL() << *why;
    if (const auto why = desk_.startDatabase()) FAIL() << *why;
    if (const auto why = desk_.makeLog()) FAIL() << *why;
    port_ = platform::freeLoopbackPort();
    tmux_ = &console_.start({"--rigctld=" + std::to_string(port_)});
    ASSERT_TRUE(tmux_->waitFor("10.000.000")) << tmux_->screenText();
  }
  void TearDown() override {
    desk_.stop();
    if (tmux_ == nullptr) return;
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }

  // Presses the button until CQRLOG has sent one more line with `sent` than before: a press
  // that comes before the window takes input is lost, a second one sends the same line.
  bool press(const std::string& window, const Button& button, const RecordingRelay& relay,
             const std::string& sent) {
    const size_t before = occurrences(relay.fromClient(), sent);
    for (int attempt = 0; attempt < 3; ++attempt) {
      desk_.display().click(window, button.x, button.y);
      if (eventually([&] { return occurrences(relay.fromClient(), sent) > before; }, 10s))
        return true;
    }
    return false;
  }

  Console console_;
  CqrlogDesk desk_;
  TmuxSession* tmux_ = nullptr;
  uint16_t port_ = 0;
};

TEST_F(CqrlogTest, PollModeButtonsAndPowerButtonAsCqrlogRunsThem) {
  RecordingRelay relay(port_);
  ASSERT_TRUE(desk_.setRig(relay.port()));
  desk_.start();
  // It switches the rig on when it connects, then polls "fmv" every 500 ms.
  ASSERT_TRUE(
      eventually([&] { return occurrences(relay.fromClient(), "fmv\n") >= 2; }, kStartLimit))
      << relay.fromClient() << desk_.output();
  EXPECT_EQ(relay.fromClient().rfind("\x87 1\nfmv\n", 0), 0u) << relay.fromClient();
  const auto trx = desk_.display().waitForWindow("^TRX control$", kStepLimit);
  ASSERT_TRUE(trx.has_value()) << desk_.output();
  desk_.display().uncover(*trx, 1250, 20);

  // SSB at 10 MHz is LSB; its 1.8 kHz passband gets the 8.0 kHz filter.
  ASSERT_TRUE(press(*trx, kSsb, relay, "M LSB 1800\n")) << relay.fromClient();
  Bytes frame = console_.line().read(kFrameWait, kFrameSize);
  ASSERT_EQ(frame.size(), kFrameSize);
  EXPECT_EQ(frameModeCode(frame.data()), 0x9);
  EXPECT_EQ(frameFilterCode(frame.data()), 0b110);

  ASSERT_TRUE(press(*trx, kAm, relay, "M AM 3000\n")) << relay.fromClient();
  frame = console_.line().read(kFrameWait, kFrameSize);
  ASSERT_EQ(frame.size(), kFrameSize);
  EXPECT_EQ(frameModeCode(frame.data()), 0x6);
  EXPECT_EQ(frameFilterCode(frame.data()), 0b110);
  EXPECT_TRUE(tmux_->waitFor("(•)       A M")) << tmux_->screenText();

  // The power buttons: each answered once, then the polls go on reading whole replies.
  ASSERT_TRUE(press(*trx, kPowerOff, relay, "\x87 0\n")) << relay.fromClient();
  ASSERT_TRUE(press(*trx, kPowerOn, relay, "\x87 1\n")) << relay.fromClient();
  const auto pollsAfterPower = [&] {
    const std::string sent = relay.fromClient();
    return occurrences(sent.substr(sent.rfind("\x87 1\n")), "fmv\n");
  };
  ASSERT_TRUE(eventually([&] { return pollsAfterPower() >= 3; }, kStepLimit)) << relay.fromClient();
  EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "the power button and polls send nothing";

  desk_.stop();
  ASSERT_TRUE(eventually([&] { return relay.finished(); }, kStepLimit));
  EXPECT_EQ(relay.fromServer(), expectedReplies(relay.fromClient()));
}

}  // namespace
}  // namespace e2e
