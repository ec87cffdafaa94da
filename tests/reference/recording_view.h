// A search view that records everything a run shows, for comparing the
// engine with the literal search (the differential test and the fuzzer).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/search_run.h"
#include "support/all_lines.h"

namespace kototsuna::comparison {

// Everything the engine shows a window, in the order it shows it, with how
// often each call came. The clock stands still at `started`, so the elapsed
// text is always "0:00:00".
class RecordingView final : public SearchView {
 public:
  explicit RecordingView(Clock::time_point started = {}) : started_(started) {}

  void ShowPhase(int gauge, const std::string& label) override { phases.emplace_back(gauge, label); }
  void ShowTangoLines(const std::vector<std::string>& lines) override {
    tango_lines = lines;
    ++tango_calls;
  }
  void ShowKeys(const ChainSet& chains) override {
    keys = chains.Keys();
    keys_count = chains.size();
    keys_length = chains.length();
    ++keys_calls;
  }
  void ShowResultLines(const ChainLines& lines) override {
    shown_lines = testing::AllLines(lines);
    ++shown_calls;
  }
  void ShowOutcome(const std::string& text, bool results) override {
    outcome = text;
    has_results = results;
    ++outcome_calls;
  }
  Clock::time_point Now() override { return started_; }

  int LastGauge() const { return phases.empty() ? 0 : phases.back().first; }

  std::vector<std::pair<int, std::string>> phases;
  std::vector<std::string> tango_lines;
  int tango_calls = 0;
  std::vector<std::string> keys;
  std::size_t keys_count = 0;  // what the chain set said its size was
  int keys_length = 0;
  int keys_calls = 0;
  std::vector<std::string> shown_lines;
  int shown_calls = 0;
  std::string outcome;
  bool has_results = false;
  int outcome_calls = 0;

 private:
  Clock::time_point started_;
};

}  // namespace kototsuna::comparison
