// What an unbounded search solving on a thread of its own shares with the
// thread that waits for it.
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "solver/longest_chain.h"

namespace kototsuna {

// The solving thread publishes what it has reached (the last report, the
// best chain, the chains counted so far) as it goes; the waiting thread
// passes the reports on, watches the caller's stop flag and clock, and,
// when the solving thread has not returned a short while after a stop or
// the time limit, makes the result from what was published: the best chain
// and the proven bound, with a count of at least 1 once the length is
// proven (that chain is itself a longest one).
//
// Reports are handed over one at a time, and the solving thread waits for
// each to be passed on: a stop set from the progress callback is then seen
// before the search takes another step, exactly as when it reported on the
// caller's own thread.
class SolveExchange {
 public:
  using Clock = std::chrono::steady_clock;

  // How long a solving thread that was told to stop is waited for before
  // its result is made from what it has published.
  static constexpr std::chrono::milliseconds kGrace{30};
  // How often the waiting thread looks at the caller's stop flag, which no
  // one signals.
  static constexpr std::chrono::milliseconds kTick{2};

  // The solving thread's own stop flag: set when the caller's is seen, and
  // when the search is given up on.
  const std::atomic<bool>& stop() const { return stop_; }

  // On the solving thread. The search reads the caller's list until it
  // has made its graph, and is not given up on before it says so here, so
  // that the list need not be copied.
  void ListRead();
  void Report(const SolverProgress& progress, const SolverResult& so_far);
  void KeepChain(const std::vector<int>& chain);
  void AddCounted(const mpz_class& chains);
  void Finish(SolverResult result);
  void Fail(std::exception_ptr failure);
  // Set last, once the thread touches nothing else.
  const std::shared_ptr<std::atomic<bool>>& finished() const { return finished_; }

  // On the waiting thread: the search's own result, or its failure
  // rethrown, or, when it was given up on, the result made from what it
  // published. `item_count` bounds the chain before any report came.
  // Returns whether the search was given up on.
  bool Await(const SolverOptions& options, Clock::time_point started, std::size_t item_count,
             SolverResult& result);

 private:
  SolverResult GivenUpResult(const SolverOptions& options, Clock::time_point started, std::size_t item_count,
                             bool stopped) const;

  // Fifteen members: what the two threads hand each other, all but the two
  // atomic flags under `mutex_`, so that one lock covers every step of the
  // exchange; each is set and read in a place of its own.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stop_{false};
  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
  std::optional<SolverProgress> report_;  // waiting to be passed on
  bool given_up_ = false;
  bool list_read_ = false;
  bool reported_ = false;  // so_far_ holds a report
  SolverResult so_far_;
  std::vector<int> best_chain_;
  bool counting_ = false;
  mpz_class counted_ = 0;
  bool done_ = false;
  SolverResult result_;
  std::exception_ptr failure_;
};

}  // namespace kototsuna
