// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a signal from the band's noise in the receiver's audio. Band noise is flat
// across the speech band (once the shape the IF filter gives it is taken out); a beat
// note, speech, CW, RTTY and fax tones are not. A block is judged by its level against
// the noise floor and by how flat the spectrum of the last few blocks is, so that the
// floor can follow noise at whatever level, quickly, and never follows a signal.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "scan/band_analyser.h"

namespace pr2250 {

// The band's noise as one entry hears it: the level of its blocks and the shape of their
// spectrum over the band's bins (mean 1; empty means flat).
struct NoiseFloor {
  double levelDb = 0;
  std::vector<float> shape;
  // How much noise the shape was learned from, in blocks' worth.
  double shapeLearned = 0;
};

struct DetectorSettings {
  double marginDb = 6;
  int minBlocks = 3;  // 60 ms
};

// What one block told.
struct BlockVerdict {
  double levelDb = 0;
  double floorDb = 0;
  // Of the last few blocks' spectrum, the flatter of as heard and against the floor's
  // shape: about 0.9 for band noise, lower the more the power sits in a few bins.
  double flatness = 1;
  bool looksLikeSignal = false;  // this block alone
  bool signal = false;           // for long enough in a row, this block too
};

class SignalDetector {
 public:
  explicit SignalDetector(DetectorSettings settings = {}) : settings_(settings) {}

  // A new entry: the floor it starts from (none: the first block sets the level, flat),
  // and whether the receiver's envelope detector hears it (AM), where a carrier quiets
  // the audio under the AGC instead of raising it. The spectral history goes on.
  void restart(std::optional<NoiseFloor> floor, bool envelopeDetector = false);
  // Judges a block, and follows the floor by it.
  BlockVerdict observe(const BandBlock& block);
  // A block heard but not judged (the receiver settling): it only joins the history.
  void listen(const BandBlock& block);
  // Made-up audio (digital silence): the history starts afresh after it.
  void skip();

  const std::optional<NoiseFloor>& floor() const { return floor_; }
  std::optional<double> floorDb() const;
  void setMarginDb(double marginDb) { settings_.marginDb = marginDb; }
  const DetectorSettings& settings() const { return settings_; }

 private:
  void remember(const BandBlock& block);
  double flatness() const;
  // Whether the strongest bin of the history keeps its power from block to block.
  bool steadyPeak() const;
  // How many blocks the history's power comes from: about 1 when one loud block holds it
  // all, whose spectrum alone is far less flat than band noise's average.
  double effectiveBlocks() const;
  // The level of the noise beside whatever peaks the history holds.
  double noiseUnderPeaksDb(double levelDb) const;
  void follow(const BandBlock& block, double levelWeight, double shapeWeight);

  DetectorSettings settings_;
  bool envelopeDetector_ = false;
  std::optional<NoiseFloor> floor_;
  // The last few blocks' spectra, a ring of which historyCount_ are filled; their sum.
  std::vector<std::vector<float>> history_;
  size_t historyNext_ = 0;
  size_t historyCount_ = 0;
  std::vector<float> historySum_;
  int run_ = 0;      // blocks heard in the current run
  int firmRun_ = 0;  // blocks heard in a row with a history of several blocks
  int gap_ = 0;      // blocks unheard since the last heard one
  int quietRun_ = 0;
  int louderRun_ = 0;
  int sinceRaised_ = 1000;         // blocks since one heard over the margin, up to 1 s
  int sinceSignal_ = 1000;         // blocks since one judged a signal, up to 2 s
  bool quietAfterSignal_ = false;  // this quiet stretch began right after a signal
  double quietLowestDb_ = 0;       // the lowest level of the quiet run
};

}  // namespace pr2250
