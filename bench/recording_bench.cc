// SPDX-License-Identifier: GPL-3.0-or-later
// What recording the holds costs the event loop. In the process, on the fake clock: 100
// holds heard by the real squelch from 48 kHz audio, the longest and the 99th-percentile
// service of the squelch (the loop's audio work in one iteration) with and without the
// recorder, and the CPU of both, the writer thread's included. Then the console itself on
// pseudo-terminals, scanning with --audio and with --audio --record through ALSA's file
// plugin, fed noise with tone bursts so that it holds again and again: its CPU both ways.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/console_on_pty.h"
#include "database/database_fixtures.h"
#include "platform/audio/fake_audio_source.h"
#include "platform/system/fake_clock.h"
#include "recording/hold_recorder.h"
#include "scan/audio_squelch.h"
#include "scan/synthetic_audio.h"

namespace {

namespace b = pr2250::bench;
using b::Steady;

constexpr int kRate = 48000;
constexpr int kHolds = 100;
constexpr int kSliceMs = 20;
constexpr int kBurstMs = 2000;
constexpr int kQuietMs = 3000;  // the settling, the floor, and the hang time after a burst

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct LoopFigures {
  double longestMs = 0;
  double p99Ms = 0;
  double cpuSeconds = 0;
  int holds = 0;
};

// The audio of 100 holds, made once so that making it is not measured.
std::vector<std::vector<int16_t>> makeSlices() {
  pr2250::SyntheticAudio audio(kRate, -40);
  std::vector<std::vector<int16_t>> slices;
  for (int h = 0; h < kHolds; ++h) {
    for (int t = 0; t < kQuietMs; t += kSliceMs) slices.push_back(audio.noise(kSliceMs));
    for (int t = 0; t < kBurstMs; t += kSliceMs) slices.push_back(audio.speech(kSliceMs, 20));
  }
  return slices;
}

struct CountHolds : pr2250::HoldListener {
  void holdStarted(const pr2250::HoldInfo&) override { ++holds; }
  void holdGoesOn(const pr2250::HoldInfo&) override {}
  void holdEnded(const pr2250::HoldInfo&, pr2250::HoldEnd) override {}
  int holds = 0;
};

LoopFigures runLoop(const std::vector<std::vector<int16_t>>& slices, const std::string* folder) {
  platform::FakeClock clock;
  clock.setUtcMs(int64_t{1799032502} * 1000);
  platform::FakeAudioSource source(kRate);
  pr2250::AudioSquelch squelch(source, clock);
  squelch.setSettings({true, 6, 1, 0});
  squelch.tuned({14'235'670, "USB"});
  CountHolds count;
  pr2250::HoldListeners listeners;
  std::unique_ptr<pr2250::HoldRecorder> recorder;
  if (folder != nullptr) {
    recorder = std::make_unique<pr2250::HoldRecorder>(*folder, int64_t{2048} << 20);
    listeners.add(recorder.get());
  }
  listeners.add(&count);
  squelch.setListener(&listeners);
  std::vector<double> iterations;
  iterations.reserve(slices.size());
  const double cpuBefore = cpuSeconds();
  constexpr size_t kSlicesPerHold = (kBurstMs + kQuietMs) / kSliceMs;
  for (size_t i = 0; i < slices.size(); ++i) {
    // The scan steps on once a hold ended: each hold is a visit of its own.
    if (i % kSlicesPerHold == 0) squelch.tuned({14'235'670, "USB"});
    clock.advanceMs(kSliceMs);
    source.queue(slices[i]);
    const auto start = Steady::now();
    squelch.service();
    (void)squelch.holdAtTick();
    iterations.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
  }
  if (recorder != nullptr) {
    recorder->recorder().waitIdle();
    if (!recorder->failure().empty())
      std::fprintf(stderr, "recording: %s\n", recorder->failure().c_str());
  }
  LoopFigures f;
  f.cpuSeconds = cpuSeconds() - cpuBefore;
  std::sort(iterations.begin(), iterations.end());
  f.longestMs = iterations.back();
  f.p99Ms = iterations[iterations.size() * 99 / 100];
  f.holds = count.holds;
  squelch.setListener(nullptr);
  return f;
}

// Reads what comes for `ms` milliseconds, quiet or not (the clock redraws every second).
void readFor(b::PtyPair& pty, std::string& out, int ms) {
  const auto until = Steady::now() + std::chrono::milliseconds(ms);
  while (Steady::now() < until) pty.drain(out, 10);
}

void send(b::PtyPair& terminal, const std::vector<std::string>& keys, std::string& screen) {
  for (const std::string& key : keys) {
    (void)!write(terminal.master(), key.data(), key.size());
    readFor(terminal, screen, 300);
  }
}

constexpr int kConsoleSeconds = 20;

// The console's CPU (% of a core, all its threads) while it scans AM for kConsoleSeconds.
std::optional<double> consoleCpu(const std::string& binary, platform::TempDir& dir,
                                 const std::vector<std::string>& extra) {
  b::PtyPair terminal(80, 25);
  b::PtyPair serialLine(80, 25);
  std::vector<std::string> args = {"--com1", serialLine.slavePath(), "--no-restore"};
  args.insert(args.end(), extra.begin(), extra.end());
  b::ConsoleProcess console(binary, dir.path(), terminal, args);
  std::string screen;
  const auto deadline = Steady::now() + std::chrono::seconds(10);
  while (screen.find("Exit") == std::string::npos && Steady::now() < deadline) {
    readFor(terminal, screen, 50);
  }
  if (screen.find("Exit") == std::string::npos) return std::nullopt;
  send(terminal, {"\x1bs", "A", "M", "\r", "\x1bs"}, screen);
  readFor(terminal, screen, 2000);
  std::string line;
  const double cpuBefore = b::procCpuMs(console.pid()).value_or(-1);
  const auto start = Steady::now();
  while (Steady::now() < start + std::chrono::seconds(kConsoleSeconds)) {
    readFor(terminal, screen, 20);
    serialLine.drain(line, 0);
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  const double cpu = (b::procCpuMs(console.pid()).value_or(-1) - cpuBefore) / (seconds * 10);
  console.terminate(terminal);
  return cpu;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  platform::TempDir dir;
  const std::vector<std::vector<int16_t>> slices = makeSlices();
  const std::string folder = dir.file("loop-heard");
  std::filesystem::create_directories(folder);
  const LoopFigures without = runLoop(slices, nullptr);
  const LoopFigures with = runLoop(slices, &folder);
  const double audioSeconds = double(slices.size()) * kSliceMs / 1000;
  std::printf("squelch service per 20 ms of 48 kHz audio, %d holds (%.0f s of audio):\n",
              with.holds, audioSeconds);
  std::printf("                         without recording   with recording\n");
  std::printf("  longest iteration       %10.3f ms      %10.3f ms\n", without.longestMs,
              with.longestMs);
  std::printf("  99th percentile         %10.3f ms      %10.3f ms\n", without.p99Ms, with.p99Ms);
  std::printf("  CPU per audio second    %10.3f ms      %10.3f ms   (%.2fx)\n",
              without.cpuSeconds * 1000 / audioSeconds, with.cpuSeconds * 1000 / audioSeconds,
              with.cpuSeconds / without.cpuSeconds);
  std::printf("  recordings written                          %10zu\n",
              static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator())));

  const std::optional<std::string> found = b::consoleWithCatalogue(argv[0], "recording_bench", dir);
  if (!found) return 1;
  std::vector<pr2250::fixtures::Bytes> records;
  for (int32_t hz : {3'000'000, 5'000'000, 6'000'000})
    records.push_back(pr2250::fixtures::Record(hz, "AM"));
  const pr2250::fixtures::Bytes database = pr2250::fixtures::Concat(records);
  dir.write("LISTFREQ.HRD", {database.begin(), database.end()});
  dir.write("Plessey.SYS", b::presetsOnCom1());
  // Two minutes of noise with a burst of speech-like tones every 8 s: more than a run reads.
  pr2250::SyntheticAudio audio(kRate, -40);
  std::vector<int16_t> band;
  for (int s = 0; s < 120; s += 8) {
    for (const auto& part : {audio.noise(6000), audio.speech(2000, 20)}) {
      band.insert(band.end(), part.begin(), part.end());
    }
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(band.data());
  dir.write("band.raw", std::vector<uint8_t>(bytes, bytes + band.size() * 2));
  const std::string config =
      "pcm.receiver {\n type file\n slave.pcm { type null }\n file \"/dev/null\"\n"
      " infile \"" +
      dir.file("band.raw") + "\"\n format \"raw\"\n}\n";
  dir.write("asound.conf", std::vector<uint8_t>(config.begin(), config.end()));
  setenv("ALSA_CONFIG_PATH", dir.file("asound.conf").c_str(), 1);
  const std::optional<double> listening = consoleCpu(*found, dir, {"--audio=receiver"});
  const std::optional<double> recording = consoleCpu(*found, dir, {"--audio=receiver", "--record"});
  if (!listening || !recording) {
    std::fprintf(stderr, "recording_bench: the console drew no screen\n");
    return 1;
  }
  size_t files = 0;
  if (std::filesystem::is_directory(dir.file("heard"))) {
    files = static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(dir.file("heard")), {}));
  }
  std::printf("console scanning %d s, 48 kHz capture with bursts every 8 s:\n", kConsoleSeconds);
  std::printf("  CPU --audio           %8.2f %% of a core\n", *listening);
  std::printf(
      "  CPU --audio --record  %8.2f %% of a core   (%.2fx, goal <= 1.3x; %zu recordings)\n",
      *recording, *recording / *listening, files);
  return 0;
}
