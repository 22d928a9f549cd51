// SPDX-License-Identifier: GPL-3.0-or-later
// The heard log and the recordings end to end: the console scans three entries with
// --audio --record, its audio a FIFO read through ALSA's file plugin, and each entry gets
// one burst (a tone or speech-like audio) queued when the console tunes it. Each burst must
// be one row with its entry's frequency and mode and the burst's length, and one FLAC file
// that libsndfile decodes, a second before the burst to the hang time after it, at the
// levels that were fed. Figures are printed.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "e2e/listening_console.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kRecordingRate = 16000;
constexpr int kDwellSeconds = 12;  // far longer than the FIFO's 2.7 s, so a burst meets its entry
constexpr int kHangSeconds = 2;
constexpr double kTolerance = 0.3;  // seconds

struct Burst {
  int32_t hertz;
  const char* mode;
  BurstFeed::Kind kind;
  int ms;
};
const Burst kBursts[] = {{3'000'000, "AM", BurstFeed::Kind::kTone, 3000},
                         {5'000'000, "USB", BurstFeed::Kind::kSpeech, 4000},
                         {7'000'000, "CW", BurstFeed::Kind::kTone, 2500}};
// Where AM, CW and USB stand in the shipped catalogue's list.
const std::vector<int> kMarks = {1, 8, 42};

struct Decoded {
  bool opened = false;
  int rate = 0;
  int channels = 0;
  std::vector<double> samples;  // full scale 1
};

Decoded decode(const std::string& path) {
  Decoded d;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return d;
  d.opened = true;
  d.rate = info.samplerate;
  d.channels = info.channels;
  double buffer[4096];
  for (sf_count_t n; (n = sf_read_double(f, buffer, 4096)) > 0;) {
    d.samples.insert(d.samples.end(), buffer, buffer + n);
  }
  sf_close(f);
  return d;
}

double decibels(double power) { return 10 * std::log10(std::max(power, 1e-20)); }

// The mean power of samples [from, to) seconds, in dB full scale.
double powerDb(const Decoded& d, double from, double to) {
  const auto a = static_cast<size_t>(from * d.rate), b = static_cast<size_t>(to * d.rate);
  double sum = 0;
  for (size_t i = a; i < b && i < d.samples.size(); ++i) sum += d.samples[i] * d.samples[i];
  return decibels(sum / static_cast<double>(std::max<size_t>(b - a, 1)));
}

// The power of the tone at `hz` in samples [from, to) seconds (Goertzel), in dB full scale.
double tonePowerDb(const Decoded& d, double hz, double from, double to) {
  const auto a = static_cast<size_t>(from * d.rate);
  const auto b = std::min(static_cast<size_t>(to * d.rate), d.samples.size());
  const double w = 2 * std::numbers::pi * hz / d.rate;
  double s1 = 0, s2 = 0;
  for (size_t i = a; i < b; ++i) {
    const double s0 = d.samples[i] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double n = static_cast<double>(b - a);
  const double amplitude = 2 * std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / n;
  return decibels(amplitude * amplitude / 2);
}

TEST(HeardRecordingTest, EachBurstIsOneRowOfItsLengthAndOneRecordingAtTheLevelsFed) {
  ListeningConsole lc({{3'000'000, "AM"}, {5'000'000, "USB"}, {7'000'000, "CW"}});
  ASSERT_TRUE(lc.ready());
  BurstFeed feed(lc.fifo());
  ASSERT_TRUE(feed.ready());
  ASSERT_TRUE(lc.startScan({"--record"}, kMarks, kDwellSeconds, kHangSeconds))
      << lc.tmux().screenText();
  std::vector<int64_t> burstAt;
  for (size_t i = 0; i < std::size(kBursts); ++i) {
    // The first entry is tuned by the scan's start; each next one by the hold's end.
    if (i > 0) {
      ASSERT_TRUE(lc.waitForTuned(kBursts[i].hertz, kHeardWithin)) << lc.tmux().screenText();
    }
    burstAt.push_back(feed.burst(kBursts[i].kind, kBursts[i].ms));
  }
  ASSERT_TRUE(lc.waitForTuned(kBursts[0].hertz, kHeardWithin)) << "the last hold ended";
  const std::string dir = lc.dir();
  ASSERT_TRUE(waitForRows(dir, [](const HeardRows& rows) {
    return rows.size() == std::size(kBursts) && rows.back()[HeardCsv::kState] == "done";
  }));
  lc.quit();
  EXPECT_EQ(lc.tmux().waitForExit(), 0);
  const HeardRows rows = heardRows(dir);
  ASSERT_EQ(rows.size(), std::size(kBursts));

  // ALSA's file plugin is paced by the console itself, which reads a little faster than
  // real time to catch up after a delay: the console's seconds per second of audio, from
  // the rows' starts against the bursts' places in the audio.
  const double pace =
      (secondsOfDay(rows.back()[HeardCsv::kStart]) - secondsOfDay(rows.front()[HeardCsv::kStart])) /
      (static_cast<double>(burstAt.back() - burstAt.front()) / kFeedRate);
  std::printf("heard end to end: the console's seconds per second of audio %.4f\n", pace);
  EXPECT_GT(pace, 0.9);
  EXPECT_LT(pace, 1.1);

  for (size_t i = 0; i < std::size(kBursts); ++i) {
    const Burst& b = kBursts[i];
    const std::vector<std::string>& row = rows[i];
    SCOPED_TRACE(std::string(b.mode) + " burst on " + std::to_string(b.hertz));
    EXPECT_EQ(std::stoi(row[HeardCsv::kHertz]), b.hertz);
    EXPECT_EQ(row[HeardCsv::kMode], b.mode);
    EXPECT_EQ(row[HeardCsv::kState], "done");
    EXPECT_EQ(row[HeardCsv::kEnded], "quiet");
    const double burstSeconds = b.ms / 1000.0;
    const double heard = std::stod(row[HeardCsv::kSeconds]);
    EXPECT_NEAR(heard, burstSeconds * pace, kTolerance);

    const std::string name = row[HeardCsv::kRecording];
    ASSERT_FALSE(name.empty());
    const Decoded d = decode((fs::path(dir) / "heard" / name).string());
    ASSERT_TRUE(d.opened) << name << ": " << sf_strerror(nullptr);
    EXPECT_EQ(d.rate, kRecordingRate);
    EXPECT_EQ(d.channels, 1);
    // The hang time is the console's, the rest the audio's.
    const double length = static_cast<double>(d.samples.size()) / d.rate;
    const double expected = 1 + burstSeconds + kHangSeconds / pace;
    EXPECT_NEAR(length, expected, kTolerance) << name;

    // The second before the burst is the band's noise; the burst comes after it.
    const double noiseDb = powerDb(d, 0.1, 0.8);
    const double burstDb = powerDb(d, 1.2, 1.2 + burstSeconds - 0.5);
    std::printf(
        "heard end to end: %-3s %s of %.1f s: heard %.3f s (peak %s, mean %s dB above the "
        "floor); recording %.3f s (expected %.3f), noise %.1f dBFS, burst %.1f dBFS",
        b.mode, b.kind == BurstFeed::Kind::kTone ? "tone" : "speech", burstSeconds, heard,
        row[HeardCsv::kPeak].c_str(), row[HeardCsv::kMean].c_str(), length, expected, noiseDb,
        burstDb);
    if (b.kind == BurstFeed::Kind::kTone) {
      // The tone as fed: 20 dB above the noise's -40 dBFS in the speech band.
      const double toneDb = tonePowerDb(d, BurstFeed::kToneHz, 1.2, 1.2 + burstSeconds - 0.5);
      const double before = tonePowerDb(d, BurstFeed::kToneHz, 0.1, 0.8);
      std::printf(", tone %.1f dBFS, before it %.1f dBFS", toneDb, before);
      EXPECT_NEAR(toneDb, kFeedNoiseDbfs + BurstFeed::kBurstSnrDb, 1.0);
      EXPECT_LT(before, toneDb - 20);
    }
    std::printf("\n");
    EXPECT_GT(burstDb, noiseDb + 6);
    // A tone's level is the same all through; speech's syllables rise and fall.
    const bool tone = b.kind == BurstFeed::Kind::kTone;
    EXPECT_NEAR(std::stod(row[HeardCsv::kPeak]), BurstFeed::kBurstSnrDb, tone ? 3 : 6);
    if (tone) {
      EXPECT_NEAR(std::stod(row[HeardCsv::kMean]), BurstFeed::kBurstSnrDb, 3);
    }
  }
}

}  // namespace
}  // namespace e2e
