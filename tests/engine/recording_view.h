// Test doubles for a search run: a view that records what it is shown and
// a poll that counts its checks and can stop at a chosen one.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "kana/shift_jis.h"
#include "support/all_lines.h"

namespace kototsuna::testing {

// Shift-JIS bytes of UTF-8 text, for building word lists in tests.
inline std::string Sjis(const std::string& utf8) { return Utf8ToShiftJis(utf8); }

inline std::vector<std::string> SjisList(const std::vector<std::string>& utf8_items) {
  std::vector<std::string> items;
  for (const std::string& item : utf8_items) items.push_back(Sjis(item));
  return items;
}

class RecordingView : public SearchView {
 public:
  // The clock reads `elapsed` after the start the test passes in.
  explicit RecordingView(Clock::time_point started = {}, std::chrono::nanoseconds elapsed = {})
      : now_(started + elapsed) {}

  void ShowPhase(int gauge, const std::string& label) override { phases.emplace_back(gauge, label); }
  void ShowTangoLines(const std::vector<std::string>& lines) override { tango_lines = lines; }
  void ShowKeys(const ChainSet& chains) override {
    keys_shown = true;
    keys = chains.Keys();
  }
  void BeginOutput() override { output_began_after_phase = phases.size(); }
  void ShowResultLines(const ChainLines& lines) override { memo_lines = AllLines(lines); }
  void ShowOutcome(const std::string& text, bool results) override {
    outcome = text;
    has_results = results;
  }
  Clock::time_point Now() override { return now_; }

  std::vector<std::pair<int, std::string>> phases;
  std::vector<std::string> tango_lines;
  bool keys_shown = false;
  std::vector<std::string> keys;
  std::optional<std::size_t> output_began_after_phase;
  std::optional<std::vector<std::string>> memo_lines;
  std::optional<std::string> outcome;
  bool has_results = false;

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
