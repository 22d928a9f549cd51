// SPDX-License-Identifier: GPL-3.0-or-later
// What recording the holds costs the event loop. The resampler's time per second of audio
// at the usual capture rates. In the process, on the fake clock: 100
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
#include "recording/resampler.h"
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

constexpr int kConsoleSeconds = 15;
constexpr int kConsoleRounds = 3;

// The console's CPU (% of a core, all its threads, from their run times) while it scans AM
// for kConsoleSeconds.
std::optional<double> consoleCpu(const std::string& binary, platform::TempDir& dir,
                                 const std::vector<std::string>& extra) {
  b::PtyPair terminal(80, 25);
  b::PtyPair serialLine(80, 25);
  std::vector<std::string> args = {"--com1", serialLine.slavePath(), "--no-restore"};
  args.insert(args.end(), extra.begin(), extra.end());
  b::ConsoleProcess console(binary, dir.path(), terminal, args);
  std::string screen;
  if (!b::startAmScan(terminal, screen)) return std::nullopt;
  std::string line;
  const double cpuBefore = b::procThreadsRunMs(console.pid()).value_or(-1);
  const auto start = Steady::now();
  while (Steady::now() < start + std::chrono::seconds(kConsoleSeconds)) {
    b::readScreenFor(terminal, screen, 20);
    serialLine.drain(line, 0);
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  const double cpu = (b::procThreadsRunMs(console.pid()).value_or(-1) - cpuBefore) / (seconds * 10);
  console.terminate(terminal);
  return cpu;
}

}  // namespace

// The resampler's time per second of audio at `rate`, fed 20 ms at a time as the writer
// is, over a minute of noise.
double resamplerMsPerSecond(int rate) {
  pr2250::SyntheticAudio audio(rate, -20);
  const std::vector<int16_t> noise = audio.noise(60'000);
  pr2250::Resampler resampler(rate, pr2250::Recorder::kRate);
  std::vector<int16_t> out;
  out.reserve(size_t{pr2250::Recorder::kRate} * 61);
  const size_t slice = size_t(rate) * kSliceMs / 1000;
  const auto start = Steady::now();
  for (size_t i = 0; i + slice <= noise.size(); i += slice) {
    resampler.process(std::span(noise).subspan(i, slice), out);
  }
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count() / 60;
}

int main(int /*argc*/, char** argv) {
  platform::TempDir dir;
  std::printf("resampling to 16 kHz, per second of audio:");
  for (int rate : {48000, 44100, 32000})
    std::printf("  %d Hz %.3f ms", rate, resamplerMsPerSecond(rate));
  std::printf("\n");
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
  b::captureFromFile(dir, "band.raw", band);
  // Rounds taken in turn, so that the machine's load drifting in the meantime weighs on
  // both ways alike.
  double listening = 0;
  double recording = 0;
  for (int round = 0; round < kConsoleRounds; ++round) {
    const std::optional<double> without = consoleCpu(*found, dir, {"--audio=receiver"});
    const std::optional<double> with = consoleCpu(*found, dir, {"--audio=receiver", "--record"});
    if (!without || !with) {
      std::fprintf(stderr, "recording_bench: the console drew no screen\n");
      return 1;
    }
    listening += *without / kConsoleRounds;
    recording += *with / kConsoleRounds;
  }
  size_t files = 0;
  if (std::filesystem::is_directory(dir.file("heard"))) {
    files = static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(dir.file("heard")), {}));
  }
  std::printf("console scanning %d s, %d rounds each way, 48 kHz capture with bursts every 8 s:\n",
              kConsoleSeconds, kConsoleRounds);
  std::printf("  CPU --audio           %8.3f %% of a core\n", listening);
  std::printf(
      "  CPU --audio --record  %8.3f %% of a core   (%.2fx, goal <= 1.3x; %zu recordings)\n",
      recording, recording / listening, files);
  return 0;
}
