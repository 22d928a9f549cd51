// SPDX-License-Identifier: GPL-3.0-or-later
// The listening scan's squelch on audio like a receiver's, with and without the
// receiver's AGC: the whole squelch fed on the fake clock while the scan's step rule is
// played out over a band of entries (an entry where nothing is heard is left one dwell
// after the step, a held one when its hold ends). Prints per scenario the misses, the
// false holds an hour, how long holds outlast their signal, how soon a signal is held
// and how soon after it a hold ends, each beside its goal; then the squelch's CPU per
// second of 48 kHz audio. Options: --rate HZ, --only TEXT (scenarios whose name holds
// it), --jobs N.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/fake_audio_source.h"
#include "platform/system/fake_clock.h"
#include "scan/audio_squelch.h"
#include "scan/band_audio.h"

namespace {

namespace band = pr2250::band;
using band::BandConditions;
using band::BandEntry;
using band::Emission;
using band::Schedule;
using band::Span;

constexpr int64_t kDwellMs = 2000;
constexpr int16_t kMarginDb = 6;
constexpr int16_t kHangSeconds = 5;
constexpr int16_t kMaxHoldSeconds = 90;
constexpr int64_t kHangMs = int64_t{kHangSeconds} * 1000;
constexpr int64_t kMaxHoldMs = int64_t{kMaxHoldSeconds} * 1000;
constexpr int64_t kChunkMs = 20;  // audio reaches the squelch a period at a time
constexpr int64_t kHeldGoalMs = 300;
constexpr int64_t kEndGoalMs = kHangMs + 200;
constexpr int64_t kCrashHoldGoalMs = 300 + kHangMs;
constexpr int64_t kLongestAfterGoalMs = 10'000;
// A signal counts as on air at a visit when this much of it is left before the dwell ends,
// all of it above the noise by the goals' signal to noise (a fading station's own, when it
// is lower without fading): a visit that falls in a fade hears nothing to hold.
constexpr int64_t kActiveMs = kHeldGoalMs;
constexpr double kAudibleSnrDb = 6;

struct Scenario {
  std::string name;
  BandConditions band;
  std::vector<BandEntry> entries;
  int minutes = 30;
  std::optional<double> missGoalPercent;  // with the timing goals; none: shown only
};

struct Visit {
  size_t entry = 0;
  int64_t stepMs = 0;
  int64_t leaveMs = 0;
  std::optional<int64_t> heldMs;
  bool maxHold = false;
};

struct Figures {
  int active = 0;
  int misses = 0;
  int idle = 0;
  int falseHolds = 0;
  int maxHolds = 0;
  int dropped = 0;  // holds that ended while the station was still keyed
  int faded = 0;    // visits with the station keyed but under the noise all through
  double hours = 0;
  std::vector<int64_t> heldAfter;        // the signal standing the margin to held
  std::vector<int64_t> holdMinusSignal;  // hold's length minus the signal's
  std::vector<int64_t> endAfter;         // signal's end to the hold's end
  std::vector<int64_t> falseHoldLength;
  std::vector<int64_t> afterCrash;  // a false hold's end after the last crash before it
};

BandEntry idle(bool am = false) {
  BandEntry e;
  e.am = am;
  return e;
}
BandEntry station(Emission emission, double snrDb, bool am = false) {
  BandEntry e;
  e.am = am;
  e.emission = emission;
  e.snrDb = snrDb;
  e.schedule.kind = Schedule::Kind::kOvers;
  return e;
}
// Four entries: the first and the third carry the station (each on its own time).
std::vector<BandEntry> withStation(BandEntry s) { return {s, idle(s.am), s, idle(s.am)}; }
std::vector<BandEntry> sixIdle(bool am = false) { return std::vector<BandEntry>(6, idle(am)); }

std::vector<Scenario> scenarios() {
  std::vector<Scenario> out;
  const auto quiet = [&](std::string name, BandConditions b, bool am = false) {
    out.push_back({std::move(name), std::move(b), sixIdle(am), 60, std::nullopt});
  };
  const auto signal = [&](std::string name, BandEntry s, std::optional<double> goal,
                          BandConditions b = {}) {
    out.push_back({std::move(name), std::move(b), withStation(s), 30, goal});
  };
  quiet("hiss -40 dBFS", {});
  {
    Scenario s{"hiss -50..-30 dBFS by entry", {}, sixIdle(), 60, std::nullopt};
    const double offsets[] = {-10, 10, -2, 6, -6, 2};
    for (size_t i = 0; i < s.entries.size(); ++i) s.entries[i].noiseOffsetDb = offsets[i];
    out.push_back(s);
  }
  BandConditions b;
  b.hissStepsDb = {0, 8, 0, -8};
  quiet("hiss steps +-8 dB every 15 s", b);
  b.hissStepsDb = {0, 20, 0, -20};
  quiet("hiss steps +-20 dB every 15 s", b);
  b = {};
  b.noiseFading = {20, 0.1};
  quiet("QSB on hiss 20 dB at 0.1 Hz", b);
  b.noiseFading = {10, 1};
  quiet("QSB on hiss 10 dB at 1 Hz", b);
  for (const double depth : {6.0, 10.0, 20.0, 30.0, std::numeric_limits<double>::infinity()}) {
    b = {};
    b.dipsPerMinute = 6;
    b.dipAtStepChance = 0.3;
    b.dipDepthDb = depth;
    const std::string what = std::isinf(depth) ? std::string("dropouts (digital silence)")
                                               : "dips " + std::to_string(int(depth)) + " dB";
    quiet(what + " 20ms..3s", b);
  }
  b = {};
  b.filter = 2;
  quiet("hiss via 1.2 kHz IF filter", b);
  b.filter = 1;
  quiet("hiss via 300 Hz IF filter", b);
  quiet("hiss on AM entries", {}, true);
  b = {};
  b.crashesPerMinute = 12;
  quiet("crashes 12/min 10-300 ms", b);
  quiet("crashes 12/min on AM entries", b, true);

  BandEntry s = station(Emission::kBeatNote, 6);
  s.schedule.kind = Schedule::Kind::kAlways;
  signal("beat note steady 6 dB", s, 0);
  signal("beat note in overs 6 dB", station(Emission::kBeatNote, 6), 0);
  s = station(Emission::kCw, 6);
  s.wpm = 12;
  signal("CW 12 wpm 6 dB", s, 0);
  s.wpm = 25;
  signal("CW 25 wpm 6 dB", s, 0);
  s.wpm = 18;
  b = {};
  b.filter = 1;
  signal("CW 18 wpm 6 dB via 300 Hz", s, 0, b);
  s = station(Emission::kRtty, 6);
  s.toneHz = 2210;
  signal("RTTY 170 Hz 45.45 Bd 6 dB", s, 0);
  s.toneHz = 1000;
  signal("RTTY 6 dB via 300 Hz", s, 0, b);
  signal("fax 1500-2300 Hz 6 dB", station(Emission::kFax, 6), 0);
  for (const double snr : {0, 3, 6, 10, 20}) {
    signal("SSB speech " + std::to_string(int(snr)) + " dB", station(Emission::kSsb, snr),
           snr >= 6 ? std::optional<double>(5) : std::nullopt);
  }
  s = station(Emission::kSsb, 10);
  s.fading = {20, 0.1};
  signal("SSB 10 dB, QSB 20 dB 0.1 Hz", s, 5);
  s.fading = {10, 1};
  signal("SSB 10 dB, QSB 10 dB 1 Hz", s, 5);
  b = {};
  b.filter = 2;
  signal("SSB 10 dB via 1.2 kHz", station(Emission::kSsb, 10), 5, b);
  for (const double snr : {0, 10, 20, 30}) {
    signal("AM speech " + std::to_string(int(snr)) + " dB", station(Emission::kAm, snr, true),
           snr >= 10 ? std::optional<double>(5) : std::nullopt);
  }
  for (const double snr : {10, 20, 30}) {
    signal("AM dead carrier " + std::to_string(int(snr)) + " dB",
           station(Emission::kDeadCarrier, snr, true), 5);
  }
  s = station(Emission::kSsb, 10);
  s.schedule = {Schedule::Kind::kPeriodic, 10'000, 20'000, 0};
  signal("SSB 10 dB, 10 s on 20 s off", s, 5);
  b = {};
  b.crashesPerMinute = 12;
  signal("SSB 10 dB, 10/20 s, crashes", s, 5, b);
  {
    // Ten AM entries, three with a station 10 s on and 20 s off, crashes.
    Scenario band{"10 AM, 3 on 10/20 s 20 dB, crashes", b, sixIdle(true), 30, 5};
    band.entries.resize(10, idle(true));
    for (const size_t i : {size_t{1}, size_t{4}, size_t{7}}) {
      BandEntry am = station(Emission::kAm, 20, true);
      am.schedule = {Schedule::Kind::kPeriodic, 10'000, 20'000, static_cast<int64_t>(i) * 3000};
      band.entries[i] = am;
    }
    out.push_back(band);
  }
  return out;
}

// The scan over the scenario's entries for its minutes, on the fake clock.
std::vector<Visit> scan(band::BandReceiver& receiver, const Scenario& sc) {
  platform::FakeClock clock;
  platform::FakeAudioSource source(receiver.rate());
  pr2250::AudioSquelch squelch(source, clock);
  squelch.setSettings({true, kMarginDb, kHangSeconds, kMaxHoldSeconds});
  const int64_t origin = clock.monotonicMs();
  const auto advance = [&](int64_t ms) {
    source.queue(receiver.next(ms));
    clock.advanceMs(ms);
    squelch.service();
  };
  // The capture runs a while before the scan starts.
  receiver.tune(0);
  for (int i = 0; i < 150; ++i) advance(kChunkMs);
  std::vector<Visit> visits;
  const int64_t endMs = int64_t{sc.minutes} * 60'000;
  for (size_t entry = 0; receiver.nowMs() < endMs; entry = (entry + 1) % sc.entries.size()) {
    receiver.tune(entry);
    const BandEntry& e = sc.entries[entry];
    squelch.tuned({static_cast<int32_t>(3'000'000 + 5'000 * entry), e.am ? "AM" : "USB"},
                  {e.am, sc.band.filter});
    Visit v;
    v.entry = entry;
    v.stepMs = receiver.nowMs();
    std::optional<int64_t> holdEnd;
    int64_t heldFor = 0, heldForAt = 0;
    for (;;) {
      const int64_t deadline = holdEnd ? *holdEnd : v.stepMs + kDwellMs;
      advance(std::clamp<int64_t>(deadline - receiver.nowMs(), 1, kChunkMs));
      if (squelch.holdAtTick()) {
        if (!v.heldMs) v.heldMs = receiver.nowMs();
        holdEnd = *squelch.holdEndMs() - origin;
        heldFor = *squelch.heldForMs();
        heldForAt = receiver.nowMs();
      } else if (v.heldMs || receiver.nowMs() >= v.stepMs + kDwellMs) {
        break;
      }
    }
    v.leaveMs = receiver.nowMs();
    v.maxHold = v.heldMs && heldFor + (v.leaveMs - heldForAt) >= kMaxHoldMs;
    visits.push_back(v);
  }
  return visits;
}

// The first keyed millisecond in [from, to), if any.
std::optional<int64_t> firstKeyed(const band::BandReceiver& r, int64_t from, int64_t to) {
  for (int64_t t = from; t < to; ++t)
    if (r.keyedAt(t)) return t;
  return std::nullopt;
}
// Whether the entry's station stays at the goals' signal to noise through [from, to).
bool audibleThrough(const band::BandReceiver& r, size_t entry, int64_t from, int64_t to) {
  const double wanted = std::min(r.entry(entry).snrDb, kAudibleSnrDb);
  for (int64_t t = from; t < to; t += 10)
    if (r.signalSnrDb(entry, t) < wanted) return false;
  return r.signalSnrDb(entry, to - 1) >= wanted;
}
// Whether the station (not AM) stands the margin above the hiss in the speech band over
// the block's length from `t`, as a block's level must to be heard.
bool standsTheMargin(const band::BandReceiver& r, size_t entry, int64_t t) {
  if (r.entry(entry).am) return true;
  double sum = 0;
  for (int64_t k = t; k < t + pr2250::kBlockMs; ++k) sum += r.bandSnrAt(k);
  return sum / pr2250::kBlockMs >= std::pow(10, kMarginDb / 10.0) - 1;
}
// The first keyed millisecond in [from, to) from which the station stays audible for
// kActiveMs, if any.
std::optional<int64_t> firstAudible(const band::BandReceiver& r, size_t entry, int64_t from,
                                    int64_t to) {
  for (int64_t t = from; t < to; ++t)
    if (r.keyedAt(t) && audibleThrough(r, entry, t, t + kActiveMs)) return t;
  return std::nullopt;
}
// Where "held" is counted from: the first keyed millisecond in [from, to) at which the
// station stands the margin above the hiss (a syllable's faint start or tail is under
// it); `from` when none does.
int64_t signalStart(const band::BandReceiver& r, size_t entry, int64_t from, int64_t to) {
  for (int64_t t = from; t < to; ++t)
    if (r.keyedAt(t) && standsTheMargin(r, entry, t)) return t;
  return from;
}
std::optional<int64_t> lastKeyedEnd(const band::BandReceiver& r, int64_t from, int64_t to) {
  for (int64_t t = to - 1; t >= from; --t)
    if (r.keyedAt(t)) return t + 1;
  return std::nullopt;
}

// Judges each visit against what was on the air.
Figures judge(const band::BandReceiver& r, const std::vector<Visit>& visits, int minutes) {
  Figures f;
  f.hours = minutes / 60.0;
  for (const Visit& v : visits) {
    const std::vector<Span>& spans = r.onAir(v.entry);
    const int64_t settleEnd = v.stepMs + pr2250::AudioSquelch::kSettleMs;
    const auto overlapping = [&](const Span& s) {
      return s.fromMs < v.leaveMs && s.toMs > v.stepMs;
    };
    if (std::none_of(spans.begin(), spans.end(), overlapping)) {
      ++f.idle;
      if (!v.heldMs) continue;
      ++f.falseHolds;
      f.falseHoldLength.push_back(v.leaveMs - *v.heldMs);
      int64_t lastCrashEnd = -1;
      for (const Span& c : r.crashes())
        if (c.fromMs < v.leaveMs) lastCrashEnd = c.toMs;
      if (lastCrashEnd >= 0) f.afterCrash.push_back(v.leaveMs - lastCrashEnd);
      continue;
    }
    // The station's first keyed moment after the settle time above the noise, if enough
    // of the dwell is left to hear it.
    std::optional<int64_t> start;
    const Span* over = nullptr;
    bool keyedInFade = false;
    for (const Span& s : spans) {
      if (s.toMs <= settleEnd || s.fromMs >= v.stepMs + kDwellMs - kActiveMs) continue;
      const int64_t from = std::max(s.fromMs, settleEnd), to = std::min(s.toMs, v.leaveMs);
      const auto fits = [&](std::optional<int64_t> t) {
        return t && *t + kActiveMs <= v.stepMs + kDwellMs && s.toMs >= *t + kActiveMs;
      };
      start = firstAudible(r, v.entry, from, to);
      if (fits(start)) {
        over = &s;
        break;
      }
      if (fits(firstKeyed(r, from, to))) keyedInFade = true;
      start.reset();
    }
    if (!over) {  // came or went at the visit's edge, or faded: neither miss nor false hold
      if (keyedInFade) ++f.faded;
      continue;
    }
    ++f.active;
    if (!v.heldMs) {
      ++f.misses;
      continue;
    }
    f.heldAfter.push_back(
        std::max<int64_t>(0, *v.heldMs - signalStart(r, v.entry, *start, *v.heldMs)));
    if (v.maxHold) {
      ++f.maxHolds;
      continue;
    }
    // The last over the hold covered.
    const Span* last = over;
    for (const Span& s : spans)
      if (s.fromMs < v.leaveMs && s.fromMs >= over->fromMs) last = &s;
    const std::optional<int64_t> end =
        lastKeyedEnd(r, last->fromMs, std::min(last->toMs, v.leaveMs));
    if (last->toMs > v.leaveMs) {
      ++f.dropped;
      continue;
    }
    if (!end) continue;
    f.endAfter.push_back(v.leaveMs - *end);
    f.holdMinusSignal.push_back((v.leaveMs - *v.heldMs) - (*end - *start));
  }
  return f;
}

int64_t median(std::vector<int64_t> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
int64_t maximum(const std::vector<int64_t>& v) { return *std::max_element(v.begin(), v.end()); }

struct Row {
  std::string text;
  bool pass = true;
};

Row describe(const Scenario& sc, bool agc, const Figures& f) {
  const bool crashes = sc.band.crashesPerMinute > 0;
  const double falsePerHour = f.falseHolds / f.hours;
  std::string goals, failed;
  const auto goal = [&](const std::string& text, bool met, const char* tag) {
    goals += (goals.empty() ? "" : ", ") + text;
    if (!met) failed += (failed.empty() ? "" : ",") + std::string(tag);
  };
  if (!crashes) goal("f/h 0", f.falseHolds == 0, "f/h");
  if (crashes) {
    goal("false<=" + std::to_string(kCrashHoldGoalMs / 100 / 10.0).substr(0, 3) + "s",
         f.falseHoldLength.empty() || maximum(f.falseHoldLength) <= kCrashHoldGoalMs, "crash");
    goal("<=10s after crash", f.afterCrash.empty() || maximum(f.afterCrash) <= kLongestAfterGoalMs,
         "after");
  }
  if (sc.missGoalPercent) {
    const double percent = f.active ? 100.0 * f.misses / f.active : 0;
    goal(
        *sc.missGoalPercent == 0 ? "miss 0" : "miss<=5%",
        f.active > 0 && (*sc.missGoalPercent == 0 ? f.misses == 0 : percent <= *sc.missGoalPercent),
        "miss");
    goal("held<=0.3s", f.heldAfter.empty() || maximum(f.heldAfter) <= kHeldGoalMs, "held");
    goal("end<=5.2s", f.endAfter.empty() || maximum(f.endAfter) <= kEndGoalMs, "end");
  }
  char misses[32] = "-", holdSig[32] = "-", held[32] = "-", end[40] = "-", longest[16] = "-";
  if (f.active) {
    std::snprintf(misses, sizeof misses, "%d %3.0f%%", f.misses, 100.0 * f.misses / f.active);
  }
  if (!f.holdMinusSignal.empty()) {
    std::snprintf(holdSig, sizeof holdSig, "%5.1f %5.1f", median(f.holdMinusSignal) / 1000.0,
                  maximum(f.holdMinusSignal) / 1000.0);
  }
  if (!f.heldAfter.empty()) {
    std::snprintf(held, sizeof held, "%5lld %5lld", static_cast<long long>(median(f.heldAfter)),
                  static_cast<long long>(maximum(f.heldAfter)));
  }
  if (!f.endAfter.empty() || f.dropped || f.maxHolds) {
    std::snprintf(end, sizeof end, "%5s d%-2d m%-2d",
                  f.endAfter.empty()
                      ? "-"
                      : std::to_string(maximum(f.endAfter) / 100 / 10.0).substr(0, 4).c_str(),
                  f.dropped, f.maxHolds);
  }
  if (!f.falseHoldLength.empty()) {
    std::snprintf(longest, sizeof longest, "%5.1f", maximum(f.falseHoldLength) / 1000.0);
  }
  char line[512];
  std::snprintf(line, sizeof line,
                "%-36s %-3s %4d %4d %5d %9s %7.0f %6s %11s %11s %14s  %-4s %s%s%s", sc.name.c_str(),
                agc ? "on" : "off", f.active, f.faded, f.idle, misses, falsePerHour, longest,
                holdSig, held, end, failed.empty() ? "pass" : "FAIL", goals.c_str(),
                failed.empty() ? "" : "  <- ", failed.c_str());
  return {line, failed.empty()};
}

Row runOne(const Scenario& sc, bool agc, int rate, uint64_t seed) {
  BandConditions b = sc.band;
  b.agc = agc;
  band::BandReceiver receiver(rate, b, sc.entries,
                              int64_t{sc.minutes} * 60'000 + kMaxHoldMs + 60'000, seed);
  const std::vector<Visit> visits = scan(receiver, sc);
  return describe(sc, agc, judge(receiver, visits, sc.minutes));
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The squelch's service() alone, on a minute of 48 kHz SSB and crashes made beforehand,
// fed a period at a time with a step every dwell.
double serviceCpuMsPerSecond() {
  constexpr int kRate = 48000;
  constexpr int kSeconds = 60;
  BandConditions b;
  b.crashesPerMinute = 12;
  band::BandReceiver receiver(kRate, b, withStation(station(Emission::kSsb, 10)),
                              kSeconds * 1000 + 1000, 3);
  std::vector<std::vector<int16_t>> chunks;
  for (int64_t t = 0; t < kSeconds * 1000; t += kChunkMs) {
    if (t % kDwellMs == 0) receiver.tune(static_cast<size_t>(t / kDwellMs) % 4);
    chunks.push_back(receiver.next(kChunkMs));
  }
  platform::FakeClock clock;
  platform::FakeAudioSource source(kRate);
  pr2250::AudioSquelch squelch(source, clock);
  squelch.setSettings({true, kMarginDb, kHangSeconds, kMaxHoldSeconds});
  double cpu = 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const int64_t t = static_cast<int64_t>(i) * kChunkMs;
    if (t % kDwellMs == 0) {
      const size_t entry = static_cast<size_t>(t / kDwellMs) % 4;
      squelch.tuned({static_cast<int32_t>(3'000'000 + entry), "USB"}, {false, 3});
    }
    source.queue(chunks[i]);
    clock.advanceMs(kChunkMs);
    const double before = threadCpuSeconds();
    squelch.service();
    (void)squelch.holdAtTick();
    cpu += threadCpuSeconds() - before;
  }
  return cpu * 1000 / kSeconds;
}

// The level in the speech band (dBFS) of `ms` of an entry's audio after `settleMs`.
double levelOf(const BandEntry& e, bool agc, int rate) {
  BandConditions b;
  b.agc = agc;
  BandEntry always = e;
  always.schedule.kind = Schedule::Kind::kAlways;
  band::BandReceiver receiver(rate, b, {always}, 12'000, 9);
  receiver.next(2000);
  band::Filter f = band::speechBand(rate);
  double sum = 0;
  const std::vector<int16_t> audio = receiver.next(10'000);
  for (const int16_t s : audio) {
    const double y = f.run(s / 32768.0);
    sum += y * y;
  }
  return 10 * std::log10(sum / static_cast<double>(audio.size()));
}

void printReceiverModel(int rate) {
  std::printf("the receiver as modelled: audio level in 300-3000 Hz, dBFS (hiss -40 dBFS)\n");
  std::printf("  %-34s %8s %8s\n", "", "AGC off", "AGC on");
  struct Case {
    const char* name;
    BandEntry entry;
  };
  const Case cases[] = {
      {"USB entry, hiss", idle()},
      {"USB, SSB speech 20 dB", station(Emission::kSsb, 20)},
      {"USB, beat note 20 dB", station(Emission::kBeatNote, 20)},
      {"AM entry, hiss", idle(true)},
      {"AM, dead carrier 10 dB", station(Emission::kDeadCarrier, 10, true)},
      {"AM, dead carrier 20 dB", station(Emission::kDeadCarrier, 20, true)},
      {"AM, dead carrier 30 dB", station(Emission::kDeadCarrier, 30, true)},
      {"AM, speech 20 dB", station(Emission::kAm, 20, true)},
      {"AM, speech 30 dB", station(Emission::kAm, 30, true)},
  };
  for (const Case& c : cases) {
    std::printf("  %-34s %8.1f %8.1f\n", c.name, levelOf(c.entry, false, rate),
                levelOf(c.entry, true, rate));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rate = 48000;
  std::string only;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rate") == 0)
      rate = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--only") == 0)
      only = argv[i + 1];
    else if (std::strcmp(argv[i], "--jobs") == 0)
      jobs = static_cast<unsigned>(std::atoi(argv[i + 1]));
  }
  if (rate < 8000 || rate > 48000 || rate % 1000 != 0) {
    std::fprintf(stderr, "audio_detection_bench: --rate takes 8000..48000 in whole kHz\n");
    return 2;
  }
  const double cpu = serviceCpuMsPerSecond();
  std::printf(
      "squelch service(): %.2f ms of CPU per second of 48 kHz audio (%.2f %% of a core)\n\n", cpu,
      cpu / 10);
  printReceiverModel(rate);

  struct Job {
    const Scenario* scenario;
    bool agc;
    Row row;
  };
  const std::vector<Scenario> all = scenarios();
  std::vector<Job> work;
  for (const Scenario& sc : all) {
    if (!only.empty() && sc.name.find(only) == std::string::npos) continue;
    for (const bool agc : {false, true}) work.push_back({&sc, agc, {}});
  }
  std::atomic<size_t> nextJob{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::min<size_t>(jobs, work.size()); ++t) {
    threads.emplace_back([&] {
      for (size_t j; (j = nextJob++) < work.size();) {
        const auto seed =
            static_cast<uint64_t>(std::hash<std::string>{}(work[j].scenario->name) % 100000);
        work[j].row = runOne(*work[j].scenario, work[j].agc, rate, seed + 1);
      }
    });
  }
  for (std::thread& t : threads) t.join();

  std::printf(
      "\nlistening scan at %d Hz: margin %d dB, hang %d s, max hold %d s, dwell %lld s, "
      "settle %lld ms\n",
      rate, kMarginDb, kHangSeconds, kMaxHoldSeconds, static_cast<long long>(kDwellMs / 1000),
      static_cast<long long>(pr2250::AudioSquelch::kSettleMs));
  std::printf(
      "  act/idle: visits with the station on air above the noise / with nothing; fade: visits\n"
      "  with it keyed but faded under %.0f dB signal to noise all through; misses: active visits "
      "not held;\n  f/h: idle visits held per hour; false: longest of those (s); hold-sig: hold's "
      "length minus\n  the signal's, median and max (s); held: from the signal's first moment "
      "after the settle\n  standing the margin above the hiss (in 20 ms) to held, median and "
      "max (ms);\n  end: the signal's end to the hold's end, max (s), d: holds dropped while "
      "the station\n  was on air, m: holds ended by the maximum hold\n",
      kAudibleSnrDb);
  std::printf("%-36s %-3s %4s %4s %5s %9s %7s %6s %11s %11s %14s  %s\n", "scenario", "AGC", "act",
              "fade", "idle", "misses", "f/h", "false", "hold-sig", "held ms", "end s",
              "verdict, goals");
  int failed = 0;
  for (const Job& j : work) {
    std::printf("%s\n", j.row.text.c_str());
    if (!j.row.pass) ++failed;
  }
  std::printf("%d of %zu rows meet their goals\n", static_cast<int>(work.size()) - failed,
              work.size());
  return 0;
}
