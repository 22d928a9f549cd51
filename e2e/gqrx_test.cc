// SPDX-License-Identifier: GPL-3.0-or-later
// gqrx reads our bookmarks export with its own parser: it starts with the export as its
// bookmarks file (on an X server and a PulseAudio null sink of the test's own, a file of
// zeros as its radio), a bookmark is added through its window so that it writes its whole
// list back, and every bookmark and tag we wrote comes back from it as we wrote it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/background_process.h"
#include "e2e/process.h"
#include "e2e/x_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Generous: gqrx loads GNU Radio's blocks at start, slowly on a loaded machine.
constexpr std::chrono::seconds kLimit{120};

bool installed(const std::string& program) {
  return runProcess({"sh", "-c", "command -v " + program}).status == 0;
}

// The demo stations, and bookmarks as gqrx's users tag them and a name with a ';'.
std::string exportedBookmarks(const TempDir& dir) {
  const std::string data = dir.file("data");
  EXPECT_EQ(runProcess({PR2250RC_BINARY, "--init", data, "--demo"}).status, 0);
  std::ofstream(dir.file("tagged.csv"))
      << "# Tag name          ;  color\n\n"
         "     7100000; Kinloss                  ; USB                 ;       2800; "
         "Utility,Weather\n"
         "     9580000; BBC                      ; AM                  ;      10000; Broadcast\n";
  std::ofstream(dir.file("ours.csv")) << "frequency_hz,mode,comment\r\n"
                                         "8828000,VOLMET,\"Shannon; Gander\"\r\n";
  for (const auto& [format, file] : {std::pair{"gqrx", "tagged.csv"}, {"csv", "ours.csv"}}) {
    const ProcessResult imported =
        runProcess({PR2250RC_DB_BINARY, "-C", data, "import", "--format", format, dir.file(file)});
    EXPECT_EQ(imported.status, 0) << imported.output;
  }
  const ProcessResult exported =
      runProcess({PR2250RC_DB_BINARY, "-C", data, "export", "--format", "gqrx"});
  EXPECT_EQ(exported.status, 0) << exported.output;
  return exported.output;
}

struct Bookmarks {
  std::set<std::string> tags;
  std::vector<std::string> lines;
};

// A gqrx bookmarks file's tag names and bookmark lines.
Bookmarks parsed(const std::string& text) {
  Bookmarks b;
  std::istringstream in(text);
  bool tagSection = true;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      tagSection = false;
    } else if (line.front() != '#') {
      if (tagSection) {
        b.tags.insert(line.substr(0, line.find_last_not_of(' ', line.find(';') - 1) + 1));
      } else {
        b.lines.push_back(line);
      }
    }
  }
  return b;
}

TEST(Gqrx, ReadsOurBookmarksAndWritesThemBackAsWeWroteThem) {
  for (const char* program : {"gqrx", "pulseaudio", "Xvfb", "xdotool"}) {
    if (!installed(program))
      GTEST_SKIP() << "gqrx's read-back test needs " << program
                   << " (gqrx-sdr, pulseaudio, xvfb, xdotool)";
  }
  TempDir dir;
  const std::string ours = exportedBookmarks(dir);
  const std::string config = dir.file("home/.config/gqrx");
  std::filesystem::create_directories(config);
  std::ofstream(config + "/default.conf")
      << "[General]\nconfigversion=2\ncrashed=false\n\n[input]\n"
         "device=\"file=/dev/zero,rate=96000,freq=7000000,repeat=true,throttle=true\"\n"
         "sample_rate=96000\nfrequency=7000000\n";
  std::ofstream(config + "/bookmarks.csv") << ours;
  const std::string runtime = dir.file("run");
  std::filesystem::create_directory(runtime);
  chmod(runtime.c_str(), 0700);
  const std::vector<std::string> environment = {"env", "HOME=" + dir.file("home"),
                                                "XDG_RUNTIME_DIR=" + runtime};

  XDisplay display;
  if (const auto why = display.start(dir.path())) GTEST_SKIP() << *why;
  std::vector<std::string> pulse = environment;
  for (const char* word :
       {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm",
        "--load=module-null-sink", "--load=module-native-protocol-unix"}) {
    pulse.emplace_back(word);
  }
  BackgroundProcess sound(pulse, dir.file("pulse.out"));
  if (!waitForPath(runtime + "/pulse/native", kLimit))
    GTEST_SKIP() << "PulseAudio did not start: " << fileText(dir.file("pulse.out"));
  std::vector<std::string> argv = environment;
  argv.insert(argv.end(), {"DISPLAY=" + display.name(), "gqrx"});
  BackgroundProcess gqrx(argv, dir.file("gqrx.out"));

  const auto window = display.waitForWindow("^Gqrx ", kLimit);
  ASSERT_TRUE(window.has_value()) << fileText(dir.file("gqrx.out"));
  // The toolbar's "Add bookmark" button, at gqrx 2.15.9's first-start layout.
  std::optional<std::string> dialog;
  for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
    display.click(*window, 179, 44);
    dialog = display.waitForWindow("^New bookmark$", 10s);
  }
  ASSERT_TRUE(dialog.has_value()) << fileText(dir.file("gqrx.out"));
  display.typeText(*dialog, "probe");
  display.key(*dialog, "Return");
  const std::string file = config + "/bookmarks.csv";
  ASSERT_TRUE(
      eventually([&] { return fileText(file).find("; probe ") != std::string::npos; }, kLimit))
      << fileText(file);
  gqrx.stop();

  Bookmarks back = parsed(fileText(file));
  std::erase_if(back.lines, [](const std::string& l) { return l.find("; probe ") != l.npos; });
  const Bookmarks written = parsed(ours);
  EXPECT_EQ(back.lines, written.lines);
  std::set<std::string> tags = written.tags;
  tags.insert("Untagged");  // the probe's
  EXPECT_EQ(back.tags, tags);
  // The demo stations and ours, with their tags and the ';' in a name.
  ASSERT_EQ(written.lines.size(), 48u) << ours;
  for (const char* part : {"; Utility,Weather", "; Broadcast", "Shannon\u037E Gander"})
    EXPECT_NE(ours.find(part), std::string::npos) << part << "\n" << ours;
}

}  // namespace
}  // namespace e2e
