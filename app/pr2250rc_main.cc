// SPDX-License-Identifier: GPL-3.0-or-later
// The console's main program: the real terminal, clock, files and serial line,
// the application's run, and the way out in every outcome.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/console_state.h"
#include "app/data_dir_init.h"
#include "app/preset_record.h"
#include "app/remote_app.h"
#include "app/shipped_catalogue.h"
#include "app/shipped_demo_list.h"
#include "database/frequency_record_file.h"
#include "database/keyed_collection.h"
#include "dbtool/commands.h"
#include "heard/heard_log.h"
#include "link/frame_builder.h"
#include "platform/audio/alsa_audio_source.h"
#include "platform/net/tcp_server.h"
#include "platform/serial/own_terminal.h"
#include "platform/serial/real_serial_device.h"
#include "platform/system/clock.h"
#include "platform/system/command_line.h"
#include "platform/system/data_dir.h"
#include "platform/system/data_folder_lock.h"
#include "platform/system/io_failure.h"
#include "platform/system/state_store.h"
#include "platform/system/translation.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/terminal_guard.h"
#include "recording/flac_player.h"
#include "recording/hold_recorder.h"

namespace {

constexpr const char* kVitalFileMissing = "Cannot run the program  -- vital file missing -- ";

int usageError(const std::string& error) {
  std::fputs(platform::usageErrorText("pr2250rc", error).c_str(), stderr);
  return platform::kUsageErrorStatus;
}

// What the shutdown had to say, printed once the terminal is restored.
std::vector<std::string> shutdownWarnings;

void printLine(const std::string& text) {
  const std::string line = "pr2250rc: " + text + "\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
}

// A run-time I/O error ends the program on the spot: terminal first, then the
// report; no shutdown step and no static destructor runs after it.
void endOnIoFailure(const platform::IoFailure& failure) {
  platform::restoreTerminal();
  for (const std::string& warning : shutdownWarnings) printLine(warning);
  printLine(platform::describeIoFailure(failure));
  _exit(failure.code);
}

// The COM port the presets select and every one the command line names may be opened
// at once; none of them may be the terminal the console runs on. Empty when none is,
// else the line that refuses the start.
std::string ownTerminalRefusal(const pr2250::CommandLine& options, const pr2250::ComPortMap& ports,
                               platform::DataDir& dataDir) {
  pr2250::PresetRecord presets;
  (void)pr2250::LoadPresets(dataDir, presets);
  for (size_t port = 0; port < ports.size(); ++port) {
    const std::string& path = ports[port];
    if ((options.comOverridden[port] || port == presets.SerialPort) &&
        platform::isOwnTerminal(path)) {
      const std::string number = std::to_string(port + 1);
      return "COM" + number + " is " + path + ", this console's own terminal; use --com" + number +
             " PATH";
    }
  }
  return "";
}

void printVitalFileMissing(platform::DataDir& dataDir) {
  if (isatty(STDOUT_FILENO)) std::fputs("\x1b[H\x1b[2J", stdout);
  std::printf("\n%s\n", kVitalFileMissing);
  std::fflush(stdout);
  std::string files;
  for (const std::string& problem : pr2250::VitalFileProblems(dataDir))
    files += (files.empty() ? "" : ", ") + problem;
  if (files.empty()) files = "a data file could not be read";
  std::fprintf(
      stderr,
      platform::translated("pr2250rc: %s; 'pr2250rc --init' makes a ready data directory\n"),
      files.c_str());
}

// A run-time I/O error while the demo list goes in: one line, and the status of a file
// that could not be made.
void endInitOnIoFailure(const platform::IoFailure& failure) {
  std::fflush(stdout);
  printLine(platform::describeIoFailure(failure));
  _exit(1);
}

// --demo: the demo stations into the database --init has just made, as pr2250rc-db
// imports a list. 0 when they are in.
int importDemoList(const std::string& folder) {
  platform::setIoFailureHandler(endInitOnIoFailure);
  const std::span<const uint8_t> list = pr2250::ShippedDemoList();
  std::istringstream in(std::string(list.begin(), list.end()));
  std::ostringstream out;
  std::ostringstream err;
  const int status = pr2250::dbtool::RunDbTool({"-C", folder, "import", "--format=csv", "-"},
                                               platform::localeCharset(), in, out, err);
  platform::setIoFailureHandler(nullptr);
  std::string summary = out.str();
  if (!summary.empty() && summary.back() == '\n') summary.pop_back();
  if (status == 0) {
    std::printf(platform::translated("demo stations: %s\n"), summary.c_str());
    return 0;
  }
  std::fputs(err.str().c_str(), stderr);
  std::fprintf(stderr, platform::translated("pr2250rc: the demo stations could not be imported\n"));
  return 1;
}

// --init: makes the directory and the files it lacks, one line for each file; with
// `demo`, the demo stations go into the database when it was made here.
int initDataDirectory(const std::string& folder, bool demo) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "pr2250rc: %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  platform::RealDataDir dir(folder);
  int status = 0;
  bool madeRecordFile = false;
  std::string recordFile;
  for (const pr2250::InitStep& step : pr2250::InitDataDirectory(dir, pr2250::ShippedCatalogue())) {
    const std::string path = dir.resolve(step.name);
    if (strcasecmp(step.name.c_str(), pr2250::kRecordFileName) == 0) {
      recordFile = path;
      madeRecordFile = step.outcome == pr2250::InitStep::Outcome::kMade;
    }
    switch (step.outcome) {
      case pr2250::InitStep::Outcome::kMade:
        std::printf(platform::translated("made %s\n"), path.c_str());
        break;
      case pr2250::InitStep::Outcome::kKept:
        std::printf(platform::translated("kept %s (it exists)\n"), path.c_str());
        break;
      case pr2250::InitStep::Outcome::kFailed:
        std::fprintf(stderr, platform::translated("pr2250rc: cannot make %s: %s\n"), path.c_str(),
                     std::strerror(step.error));
        status = 1;
        break;
    }
  }
  if (!demo || status != 0) return status;
  // An operator's own database is never filled with the demo's stations.
  if (!madeRecordFile) {
    std::fprintf(stderr,
                 platform::translated("pr2250rc: %s is there already; the demo stations go only "
                                      "into a new database\n"),
                 recordFile.c_str());
    return 1;
  }
  return importDemoList(folder);
}

// Where the state of the data folder is kept between runs; empty when there is no state
// folder or the data folder has no canonical path.
std::string keptStatePath(const std::string& canonicalFolder) {
  const std::string stateDir = platform::stateFolder("pr2250rc");
  if (stateDir.empty() || canonicalFolder.empty()) return "";
  return pr2250::ConsoleStatePath(stateDir, canonicalFolder);
}

std::string canonicalPath(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::canonical(folder, error);
  return error ? "" : path.string();
}

// Keeping the state is a convenience: a failure is one line and never changes the exit.
void keepState(const std::string& path, const pr2250::ConsoleState& state) {
  if (path.empty()) return;
  if (const platform::IoStatus s =
          platform::writeStateFile(path, pr2250::EncodeConsoleState(state));
      !s.ok()) {
    printLine(path + ": the state could not be kept (" + platform::describeIoCode(s.code) + ")");
  }
}

// The recordings' folder, made when missing (its parent must be there); false with the
// reason when it is not a folder the console can write in.
bool makeRecordingFolder(const std::string& folder, std::string& error) {
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    error = std::strerror(errno);
    return false;
  }
  if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) {
    error = std::strerror(ENOTDIR);
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform::useOperatorLanguage(platform::TextEncoding::kUtf8);
  const pr2250::CommandLine options = pr2250::parseCommandLine(argc, argv);
  if (!options.error.empty()) return usageError(options.error);
  if (options.help) {
    std::fputs(pr2250::usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("pr2250rc %s\n", PR2250RC_VERSION);
    return 0;
  }
  if (options.initDirectory) return initDataDirectory(*options.initDirectory, options.demo);

  if (std::error_code error; !std::filesystem::is_directory(options.dataDirectory, error)) {
    const std::string reason =
        error ? error.message()
              : std::strerror(std::filesystem::exists(options.dataDirectory) ? ENOTDIR : ENOENT);
    std::fprintf(stderr, "pr2250rc: %s: %s\n", options.dataDirectory.c_str(), reason.c_str());
    return 1;
  }

  // Without a terminal there is nobody to show the screen to or to read keys from.
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs(platform::translated("pr2250rc: needs a terminal as standard input and output\n"),
               stderr);
    return 2;
  }

  // Held until the process ends, after the last data file is written.
  platform::DataFolderLock folderLock;
  if (const platform::IoStatus s =
          platform::DataFolderLock::acquire(options.dataDirectory, &folderLock);
      !s.ok()) {
    std::fprintf(stderr, "pr2250rc: %s\n",
                 platform::describeDataFolderLockFailure(options.dataDirectory, s).c_str());
    return 1;
  }

  const std::string canonicalFolder = canonicalPath(options.dataDirectory);
  const std::string statePath = keptStatePath(canonicalFolder);
  std::optional<pr2250::ConsoleState> restoredState;
  if (!options.noRestore && !statePath.empty()) {
    std::string warning;
    restoredState = pr2250::LoadConsoleState(statePath, canonicalFolder, &warning);
    if (!warning.empty()) printLine(warning);
  }
  pr2250::ConsoleState finalState;
  finalState.folder = canonicalFolder;
  const pr2250::ConsoleState* kept = restoredState ? &*restoredState : nullptr;
  const pr2250::ComPortMap comPorts =
      pr2250::ComPortsToUse(options.comPorts, options.comOverridden, kept);
  finalState.comPorts = pr2250::ComPortsToKeep(options.comPorts, options.comOverridden, kept);

  platform::SystemClock clock;
  platform::RealDataDir dataDir(options.dataDirectory);
  if (const std::string refusal = pr2250::ForeignLinkRefusal(dataDir); !refusal.empty()) {
    std::fprintf(stderr, "pr2250rc: %s\n", refusal.c_str());
    return 1;
  }
  if (const std::string refusal = ownTerminalRefusal(options, comPorts, dataDir);
      !refusal.empty()) {
    std::fprintf(stderr, "pr2250rc: %s\n", refusal.c_str());
    return 1;
  }
  platform::RealSerialDevice serialDevice;
  pr2250::SerialLink serialLink(clock, serialDevice, comPorts);

  std::string error;
  std::unique_ptr<platform::TcpServer> rigctlServer;
  if (options.rigctld) {
    const pr2250::ListenAddress& address = *options.rigctld;
    rigctlServer = platform::TcpServer::listen(address.host, address.port, {}, clock, error);
    if (rigctlServer == nullptr) {
      std::fprintf(
          stderr,
          platform::translated("pr2250rc: cannot listen for rigctld clients on %s port %u: %s\n"),
          address.host.c_str(), address.port, error.c_str());
      return 1;
    }
    if (!rigctlServer->loopbackOnly()) {
      std::fprintf(stderr,
                   platform::translated(
                       "pr2250rc: warning: the rigctld server has no authentication: anyone who "
                       "can reach %s port %u can tune the receiver\n"),
                   address.host.c_str(), address.port);
    }
  }

  std::unique_ptr<platform::AlsaAudioSource> audio;
  if (options.audioDevice) {
    audio = platform::AlsaAudioSource::open(*options.audioDevice, clock, error);
    if (audio == nullptr) {
      std::fprintf(stderr, platform::translated("pr2250rc: cannot capture audio from '%s': %s\n"),
                   options.audioDevice->c_str(), error.c_str());
      return 1;
    }
  }

  // The listening scan's holds go to heard.sqlite; a file that is not our log is left
  // alone and the scan runs without one.
  std::unique_ptr<pr2250::HeardLog> heardLog;
  std::string heardLogOff;
  if (audio != nullptr) {
    std::string reason;
    std::unique_ptr<pr2250::HeardDb> db = pr2250::HeardDb::open(
        dataDir.resolve(pr2250::kHeardFileName), pr2250::HeardDb::Access::kReadWrite, &reason);
    if (db != nullptr) {
      heardLog = std::make_unique<pr2250::HeardLog>(std::move(db));
    } else {
      std::fprintf(stderr, platform::translated("pr2250rc: %s: %s; the scan runs without a log\n"),
                   pr2250::kHeardFileName, platform::translatedIn("heard log", reason.c_str()));
      heardLogOff = reason;
    }
  }

  std::unique_ptr<pr2250::HoldRecorder> recorder;
  if (options.recordDirectory) {
    const std::string folder =
        options.recordDirectory->empty()
            ? (std::filesystem::path(options.dataDirectory) / "heard").string()
            : *options.recordDirectory;
    if (!makeRecordingFolder(folder, error)) {
      std::fprintf(stderr, platform::translated("pr2250rc: cannot record into '%s': %s\n"),
                   folder.c_str(), error.c_str());
      return 1;
    }
    recorder = std::make_unique<pr2250::HoldRecorder>(folder, options.recordLimitMb << 20);
  }
  // The log's row names the hold's recording and its folder (none: heard/ beside the log),
  // and says so when the folder's size limit deleted it.
  if (heardLog != nullptr && recorder != nullptr) {
    std::optional<std::string> folder;
    std::error_code ec;
    if (!options.recordDirectory->empty())
      folder = std::filesystem::absolute(*options.recordDirectory, ec).lexically_normal().string();
    heardLog->setRecordings(folder, [&recorder] { return recorder->recordingName(); });
    recorder->recorder().onDeleted(
        [log = heardLog.get()](const std::string& name) { log->recordingRemoved(name); });
  }

  // Opened only when the HEARD window plays, so that a missing device costs nothing before.
  std::unique_ptr<pr2250::FlacPlayer> player;
  // Rows name the folder of a recording made elsewhere; this is the one beside the log.
  const std::string recordingsFolder =
      (std::filesystem::path(options.dataDirectory) / "heard").string();
  if (audio != nullptr) player = std::make_unique<pr2250::FlacPlayer>(options.playDevice);

  std::unique_ptr<platform::NcursesTerminal> terminal =
      platform::NcursesTerminal::open(platform::TerminalOptions{}, error);
  if (terminal == nullptr) {
    std::fprintf(stderr, platform::translated("pr2250rc: cannot start the terminal: %s\n"),
                 error.c_str());
    return 1;
  }
  platform::TerminalGuard guard;
  platform::setIoFailureHandler(endOnIoFailure);
  if (rigctlServer != nullptr) terminal->addWakeSource(rigctlServer.get());
  if (audio != nullptr) terminal->addWakeSource(audio.get());

  bool started = false;
  {
    // Kept during the run too, so that a kill or an I/O error costs no marked mode; a
    // failure there is said by the exit's keeping, or by nothing when the run is killed.
    std::function<void(const pr2250::ConsoleState&)> keepNow;
    if (!options.noRestore && !statePath.empty()) {
      keepNow = [&statePath](const pr2250::ConsoleState& state) {
        (void)platform::writeStateFile(statePath, pr2250::EncodeConsoleState(state));
      };
    }
    pr2250::RemoteApp app(
        {*terminal, *terminal, clock},
        {dataDir, serialLink, &shutdownWarnings, rigctlServer.get(),
         restoredState ? &*restoredState : nullptr, &finalState, audio.get(), keepNow,
         heardLog.get(), heardLogOff, recorder.get(), dataDir.resolve(pr2250::kHeardFileName),
         recordingsFolder, player.get()});
    started = app.started();
    if (started) app.run();
  }
  terminal->restore();
  for (const std::string& warning : shutdownWarnings) printLine(warning);
  // A fresh start leaves what the earlier runs kept as they kept it.
  if (started && !options.noRestore) keepState(statePath, finalState);
  if (!started) printVitalFileMissing(dataDir);
  // The operator's last setting reaches the receiver even when it was not due yet.
  serialLink.flush();
  const std::string serialReport = serialLink.failureReport();
  if (!serialReport.empty()) {
    std::fprintf(stderr, platform::translated("pr2250rc: receiver link: %s\n"),
                 serialReport.c_str());
  }
  // A console that could not start must not tell its caller it succeeded.
  return started ? 0 : 1;
}
