// Alternating engine / depth-first runs for kototsuna-bench's target rows.
#include "paired_timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "depth_first.h"
#include "engine/chain_growth.h"
#include "engine/memory_budget.h"
#include "engine/search_run.h"
#include "engine/word_table.h"
#include "texts/failure_texts.h"

namespace kototsuna::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

Clock::time_point After(Clock::time_point start, double seconds) {
  return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Stops the engine at the cap, as the stop button would.
class DeadlinePoll final : public StopPoll {
 public:
  explicit DeadlinePoll(Clock::time_point deadline) : StopPoll(1u << 16), deadline_(deadline) {}

 protected:
  bool Check() override { return Clock::now() > deadline_; }

 private:
  Clock::time_point deadline_;
};

class CountingView final : public SearchObserver {
 public:
  void PhaseStarted(int phase, const WideCount& count) override {
    if (record && phase >= 3) chains_per_length.push_back(count.ToString());
  }
  void LongestChainsFound(const ChainSet& chains) override {
    if (record) keys = chains.Keys();
  }

  bool record = false;
  std::vector<std::string> chains_per_length;
  std::vector<std::string> keys;
};

// The engine's storage budget here, well below the machine's, so that a
// list too large fails cleanly rather than crowding the machine.
constexpr std::size_t kEngineBudget = std::size_t{3} << 30;

// Runs shorter than this are repeated within their side of a pair, so that
// the clock's resolution and one-off stalls weigh little.
constexpr double kMinSideSeconds = 0.2;

}  // namespace

PairedTimes TimeInPairs(const WordList& list, int pairs, double cap_seconds) {
  PairedTimes times;
  std::vector<std::string> engine_keys;
  bool first = true;  // the run whose counts and keys are kept
  // Read once, outside the timed runs.
  const std::size_t engine_budget = std::min(MemoryBudgetFromEnvironment(), kEngineBudget);
  auto run_engine = [&]() -> double {
    CountingView view;
    view.record = first;
    const Clock::time_point start = Clock::now();
    DeadlinePoll poll(After(start, cap_seconds));
    GrowthOptions options;
    options.memory_budget_bytes = engine_budget;
    try {
      const SearchRunResult result = RunEngineSearch(list.items, list.rules, start, view, poll, options);
      const double seconds = Seconds(Clock::now() - start);
      if (result.ending == GrowthEnding::kStopped) times.engine_capped = true;
      if (first) {
        times.longest_length = result.longest_length;
        times.stored_chains = result.stored_chains;
        times.longest_count = view.keys.size();
        times.chains_per_length = std::move(view.chains_per_length);
        engine_keys = std::move(view.keys);
      }
      return seconds;
    } catch (const MemoryBudgetExceeded& error) {
      times.engine_failure = BudgetExceededText(error.budget_bytes());
      return 0;
    }
  };
  auto run_dfs = [&]() -> double {
    const Clock::time_point start = Clock::now();
    const WordTable table(list.items, list.rules);
    DepthFirst depth_first(table);
    if (!depth_first.Run(After(start, cap_seconds))) times.dfs_capped = true;
    const double seconds = Seconds(Clock::now() - start);
    if (!first || times.dfs_capped || !times.engine_failure.empty() || times.engine_capped) return seconds;
    bool same = depth_first.deepest() == times.longest_length && depth_first.count() == engine_keys.size();
    for (std::size_t i = 0; same && i < engine_keys.size(); ++i) {
      same = depth_first.Key(i, table.slot_width()) == engine_keys[i];
    }
    times.keys_check = same ? "identical" : "DIFFERENT";
    return seconds;
  };
  auto stopped = [&]() { return !times.engine_failure.empty() || times.engine_capped || times.dfs_capped; };

  // The first pair records counts and keys; its times also tell how many
  // runs a side needs to last a measurable while.
  const double first_engine = run_engine();
  if (!times.engine_failure.empty()) {
    times.keys_check = "engine failed";
    return times;
  }
  const double first_dfs = run_dfs();
  first = false;
  times.repeats = std::clamp(
      static_cast<int>(std::ceil(kMinSideSeconds / std::max(1e-6, std::min(first_engine, first_dfs)))), 1, 1000);
  int pair = 0;
  if (times.repeats == 1 || stopped()) {
    times.engine_seconds.push_back(first_engine);
    times.dfs_seconds.push_back(first_dfs);
    times.ratios.push_back(first_engine / first_dfs);
    pair = 1;
  }
  for (; pair < pairs && !stopped(); ++pair) {
    double engine = 0;
    double dfs = 0;
    auto engine_side = [&]() {
      for (int r = 0; r < times.repeats && !stopped(); ++r) engine += run_engine();
    };
    auto dfs_side = [&]() {
      for (int r = 0; r < times.repeats && !stopped(); ++r) dfs += run_dfs();
    };
    if (pair % 2 == 0) {
      engine_side();
      dfs_side();
    } else {
      dfs_side();
      engine_side();
    }
    if (!times.engine_failure.empty()) break;
    engine /= times.repeats;
    dfs /= times.repeats;
    times.engine_seconds.push_back(engine);
    times.dfs_seconds.push_back(dfs);
    times.ratios.push_back(engine / dfs);
  }
  if (times.keys_check.empty()) {
    times.keys_check = !times.engine_failure.empty() ? "engine failed"
                       : times.engine_capped         ? "unchecked (engine capped)"
                                                     : "unchecked (dfs capped)";
  }
  return times;
}

}  // namespace kototsuna::bench
