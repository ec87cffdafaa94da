// Passing an unbounded search's reports across threads, and giving it up.
#include "solver/solve_exchange.h"

#include <algorithm>

namespace kototsuna {

// Lets a search run on one thread while another waits in Await and can leave it behind. The
// solving thread publishes reports, its best chain and its running count under one mutex, and ends
// with Finish or Fail, either of which sets done_ and wakes Await. Await passes each report to the
// caller's callback, watches the stop flag and the deadline, and returns the search's own result
// or one built from what was published. Giving up is held back until ListRead has been called,
// because the search reads the caller's list until then.
void SolveExchange::ListRead() {
  const std::lock_guard lock(mutex_);
  list_read_ = true;
}

void SolveExchange::Report(const SolverProgress& progress, const SolverResult& so_far) {
  std::unique_lock lock(mutex_);
  // Once Await has given up, nobody takes reports any more, so waiting below would serve nothing.
  if (given_up_) return;
  so_far_ = so_far;
  reported_ = true;
  counting_ = counting_ || progress.phase == SolverPhase::kCounting;
  report_ = progress;
  changed_.notify_all();
  // Await clears report_ only after the callback has returned, which keeps the two threads in
  // step. The given_up_ test frees this thread when Await leaves without clearing it.
  changed_.wait(lock, [&] { return !report_ || given_up_; });
}

void SolveExchange::KeepChain(const std::vector<int>& chain) {
  const std::lock_guard lock(mutex_);
  best_chain_ = chain;
}

void SolveExchange::AddCounted(const mpz_class& chains) {
  const std::lock_guard lock(mutex_);
  counted_ += chains;
}

void SolveExchange::Finish(SolverResult result) {
  const std::lock_guard lock(mutex_);
  result_ = std::move(result);
  done_ = true;
  changed_.notify_all();
}

void SolveExchange::Fail(std::exception_ptr failure) {
  const std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
  done_ = true;
  changed_.notify_all();
}

bool SolveExchange::Await(const SolverOptions& options, Clock::time_point started, std::size_t item_count,
                          SolverResult& result) {
  const bool has_deadline = options.time_limit_seconds > 0;
  const Clock::time_point deadline =
      started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.time_limit_seconds));
  auto caller_stopped = [&] { return options.stop != nullptr && options.stop->load(); };
  std::optional<Clock::time_point> give_up_at;
  std::unique_lock lock(mutex_);
  while (!done_) {
    if (report_) {
      const SolverProgress progress = *report_;
      // The callback works on a copy with the mutex released. report_ stays set meanwhile, so the
      // solving thread remains in Report until the reset below.
      lock.unlock();
      try {
        if (options.progress) options.progress(progress);
      } catch (...) {
        // The search must not wait for a report that will never be taken.
        lock.lock();
        given_up_ = true;
        stop_ = true;
        changed_.notify_all();
        throw;
      }
      // Seen before the search goes on, as on one thread.
      if (caller_stopped()) stop_ = true;
      lock.lock();
      report_.reset();
      changed_.notify_all();
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (caller_stopped()) stop_ = true;
    if (!give_up_at && stop_) give_up_at = now + kGrace;
    // The grace runs from the deadline itself, not from when it was noticed: a limit of 10 s gives
    // up at 10.03 s. Whichever of stop or deadline is seen first fixes the time, and later ones do
    // not move it.
    if (!give_up_at && has_deadline && now >= deadline) give_up_at = deadline + kGrace;
    // Until the graph is made the search reads the caller's list, and it
    // asks its limits every few thousand words meanwhile.
    if (give_up_at && now >= *give_up_at && list_read_) {
      given_up_ = true;
      stop_ = true;
      changed_.notify_all();
      result = GivenUpResult(options, started, item_count, caller_stopped());
      return true;
    }
    Clock::time_point wake = now + kTick;
    // Without this, a give-up could come up to a tick late.
    if (give_up_at) wake = std::min(wake, *give_up_at);
    changed_.wait_until(lock, wake);
  }
  if (failure_) std::rethrow_exception(failure_);
  result = std::move(result_);
  return false;
}

SolverResult SolveExchange::GivenUpResult(const SolverOptions& options, Clock::time_point started,
                                          std::size_t item_count, bool stopped) const {
  SolverResult result;
  if (reported_) result = so_far_;
  result.memory_budget_bytes = options.memory_budget_bytes;
  result.over_memory_budget = false;
  result.chain = best_chain_;
  result.length = static_cast<int>(best_chain_.size());
  if (!reported_) result.upper_bound = static_cast<int>(item_count);
  result.upper_bound = std::max(result.upper_bound, result.length);
  // Counting starts only once the length is proven, so it is proof enough. Otherwise a reported
  // bound must meet the chain: 12 words with a bound of 12 is proven, 12 with a bound of 14 is
  // not.
  const bool proven = counting_ || (reported_ && result.length > 0 && result.length >= result.upper_bound);
  if (proven) {
    result.outcome = SolverOutcome::kProven;
    result.upper_bound = result.length;
    if (options.count) {
      result.count_state = CountState::kLowerBound;
      // The chain in hand is itself a longest one, so a count still at 0 is given as 1.
      result.count = std::max(counted_, mpz_class(1)).get_str();
    }
  } else {
    result.outcome = stopped ? SolverOutcome::kStopped : SolverOutcome::kTimeLimit;
    result.count_state = CountState::kNotCounted;
  }
  result.elapsed_seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return result;
}

}  // namespace kototsuna
