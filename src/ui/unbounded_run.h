// The unbounded longest-chain search (F6) as a run the window watches.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "solver/longest_chain.h"
#include "ui/worker_run.h"

namespace kototsuna {

// What an unbounded run is given; the words are its own copy.
struct UnboundedRunInput {
  std::vector<std::string> words;
  // Rules, counting and the memory cap; the run adds its stop flag and its
  // progress.
  SolverOptions options;
  // The count gets this long once the length is proven, then settles for a
  // lower bound.
  double count_seconds = 10;
  // Runs on the window's thread at every progress report, while the run
  // waits for it (tests).
  std::function<void()> poll_hook;
};

// The solver's latest report worth showing, and since when it has counted.
struct UnboundedProgress {
  SolverProgress progress;
  std::optional<std::chrono::steady_clock::time_point> counting_since;
};

struct UnboundedRunEnd : WorkerRunEnd {
  SolverResult result;
  std::string chain_line;  // the chain as one Shift-JIS line (SolverChainLine)
};

// Runs SolveLongestChain on its own thread. The solver reports up to
// thousands of times a second while counting; the run passes on every
// report of the search, the first of the count and then a few a second.
class UnboundedRun final : public WorkerRun {
  Q_OBJECT

 public:
  UnboundedRun(UnboundedRunInput input, QObject* parent);
  ~UnboundedRun() override { stopAndWait(); }

 signals:
  void progressed(const UnboundedProgress& latest);
  void finished(const UnboundedRunEnd& end);

 private:
  void run() override;
  void report(const SolverProgress& progress);

  UnboundedRunInput input_;
  std::optional<std::chrono::steady_clock::time_point> counting_since_;
  std::chrono::steady_clock::time_point last_passed_on_{};
  SolverPhase last_phase_ = SolverPhase::kSearching;
};

}  // namespace kototsuna
