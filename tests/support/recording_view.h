// Test doubles for a search run: an observer that records what a window
// would show, in order and with how often each event came, and a poll that
// counts its checks and can stop at a chosen one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/chain_lines.h"
#include "engine/chain_set.h"
#include "engine/search_forecast.h"
#include "engine/search_view.h"
#include "engine/stop_poll.h"
#include "engine/word_table.h"
#include "support/all_lines.h"
#include "support/shift_jis_text.h"
#include "texts/search_texts.h"

namespace kototsuna::testing {

// Turns every event into the texts and lines the window makes of it. The
// clock stands still at `elapsed` after `started`. Asked whether to go on
// despite the forecast, it answers `proceed_despite_forecast`: yes unless a
// test says otherwise, as a user who wants the search would.
class RecordingView : public SearchObserver {
 public:
  explicit RecordingView(Clock::time_point started = {}, std::chrono::nanoseconds elapsed = {})
      : now_(started + elapsed) {}

  void PhaseStarted(int phase, const WideCount& count) override {
    phases.emplace_back(phase, PhaseStartedText(phase, count));
  }
  void TableBuilt(const WordTable& table) override {
    tango_lines.clear();
    for (std::size_t n = 0; n < table.size(); ++n) tango_lines.push_back(table.TangoLine(n));
    ++tango_calls;
  }
  void ForecastMade(const SearchForecast& forecast) override {
    forecasts.push_back(forecast);
    forecast_after_phases = phases.size();
  }
  bool ProceedDespiteForecast(const SearchForecast&) override {
    ++forecast_questions;
    return proceed_despite_forecast;
  }
  void LongestChainsFound(const ChainSet& chains) override {
    keys_shown = true;
    keys = chains.Keys();
    keys_count = chains.size();
    keys_length = chains.length();
    ++keys_calls;
  }
  void OutputStep(int step) override {
    phases.emplace_back(kMaxChainLength + step, std::string(kOutputStageText));
    if (step == 1) output_began_after_phase = phases.size();
  }
  void OutputProgress(double share) override { output_shares.push_back(share); }
  void FewResultLinesMade(const ChainLines& lines) override {
    memo_lines = AllLines(lines);
    ++shown_calls;
  }
  void Finished(const SearchOutcome& result) override {
    outcome = OutcomeText(result);
    has_results = result.chain_count > 0;
    ++outcome_calls;
  }
  Clock::time_point Now() override { return now_; }

  int LastGauge() const { return phases.empty() ? 0 : phases.back().first; }

  // Gauge position and phase label text, as the window shows them.
  std::vector<std::pair<int, std::string>> phases;
  std::vector<std::string> tango_lines;  // the debug list's lines
  int tango_calls = 0;
  std::vector<SearchForecast> forecasts;  // every ForecastMade
  std::size_t forecast_after_phases = 0;  // phases recorded when the last came
  int forecast_questions = 0;
  bool proceed_despite_forecast = true;
  bool keys_shown = false;
  std::vector<std::string> keys;
  std::size_t keys_count = 0;  // what the chain set said its size was
  int keys_length = 0;
  int keys_calls = 0;
  std::optional<std::size_t> output_began_after_phase;  // phases recorded when it began
  std::vector<double> output_shares;                    // every OutputProgress, in order
  std::optional<std::vector<std::string>> memo_lines;   // the result lines shown at once
  int shown_calls = 0;
  std::optional<std::string> outcome;  // the outcome label
  bool has_results = false;            // the results menu enabled
  int outcome_calls = 0;

 private:
  Clock::time_point now_;
};

// Checks at every combination; asks for a stop at check number `stop_at`
// (counting from 1), never when it is 0.
class CountingPoll final : public StopPoll {
 public:
  explicit CountingPoll(std::uint64_t stop_at = 0) : StopPoll(1), stop_at_(stop_at) {}
  std::uint64_t checks() const { return checks_; }

 protected:
  bool Check() override { return ++checks_ == stop_at_; }

 private:
  std::uint64_t stop_at_;
  std::uint64_t checks_ = 0;
};

}  // namespace kototsuna::testing
