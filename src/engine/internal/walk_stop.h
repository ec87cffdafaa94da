// How the output walks learn of a stop.
//
// The walk from the longest states (or class chains) to word chains can
// take a minute on lists with hundreds of millions of longest chains, so
// it must obey a stop as growth does. Only the caller's thread may ask the
// run's poll (a window answers it on its own thread); it asks once per
// kChainsPerPoll longest chains it keeps, and the walk's other thread
// reads the flag it sets. Unwinding the walk's recursion is done by
// throwing WalkStopped, which the walk's Run catches; what the walk kept
// is then thrown away, so a stopped run hands nothing over.
//
// The same counts tell how far the walk has come: growth knows how many
// longest chains there are, and the walk keeps each once. The caller's
// thread reports the share kept (WalkProgress) as it asks the poll.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/search_view.h"
#include "engine/stop_poll.h"

namespace kototsuna::chain_storage {

struct WalkStopped {};

// Tells an observer what share of the longest chains the walk has kept,
// in steps of 1/kSteps so that a walk of hundreds of millions of chains
// makes a few hundred calls, not millions.
class WalkProgress {
 public:
  static constexpr double kSteps = 256;

  WalkProgress(SearchObserver& observer, double longest_chains) : observer_(observer), total_(longest_chains) {}

  // `kept` longest chains have been kept so far, by every thread.
  void Kept(std::uint64_t kept) {
    if (total_ <= 0) return;
    const double share = std::min(1.0, static_cast<double>(kept) / total_);
    const double step = static_cast<double>(static_cast<int>(share * kSteps));
    if (step <= reported_) return;
    reported_ = step;
    observer_.OutputProgress(step / kSteps);
  }

 private:
  SearchObserver& observer_;
  const double total_;
  double reported_ = 0;
};

class WalkStop {
 public:
  // A poll per this many kept chains: a few microseconds of walking, and
  // too few on small lists to ask the poll at all.
  static constexpr std::size_t kChainsPerPoll = 1024;

  // `progress`, when given, hears from the caller's thread only.
  explicit WalkStop(StopPoll& poll, WalkProgress* progress = nullptr) : poll_(poll), progress_(progress) {}
  WalkStop(const WalkStop&) = delete;
  WalkStop& operator=(const WalkStop&) = delete;

  bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
  // Tells every thread of the walk to stop (one of them failed).
  void Stop() { stopped_.store(true, std::memory_order_relaxed); }
  // Asks the poll now, from the caller's thread while it waits for others.
  bool CheckNow() {
    if (progress_ != nullptr) progress_->Kept(kept_.load(std::memory_order_relaxed));
    if (poll_.CheckNow()) stopped_.store(true, std::memory_order_relaxed);
    return stopped();
  }

  // One thread's share of the walk: counts the chains it keeps and, every
  // kChainsPerPoll of them, learns whether to stop.
  class Counter {
   public:
    // `asks_poll` on the caller's thread only.
    Counter(WalkStop& stop, bool asks_poll) : stop_(stop), asks_poll_(asks_poll) {}

    // Throws WalkStopped when the walk is to stop.
    void Kept(std::size_t chains) {
      since_poll_ += chains;
      if (since_poll_ < kChainsPerPoll) return;
      const std::uint64_t kept = stop_.kept_.fetch_add(since_poll_, std::memory_order_relaxed) + since_poll_;
      since_poll_ = 0;
      if (asks_poll_) {
        if (stop_.progress_ != nullptr) stop_.progress_->Kept(kept);
        // Straight to the poll's check: its countdown is sized for growth's
        // combinations, thousands of which take the time of one chain kept.
        if (stop_.poll_.CheckNow()) stop_.stopped_.store(true, std::memory_order_relaxed);
      }
      if (stop_.stopped()) throw WalkStopped{};
    }
    // Throws WalkStopped when another thread has learnt of a stop.
    void ThrowIfStopped() const {
      if (stop_.stopped()) throw WalkStopped{};
    }

   private:
    WalkStop& stop_;
    const bool asks_poll_;
    std::size_t since_poll_ = 0;
  };

 private:
  StopPoll& poll_;
  WalkProgress* const progress_;
  std::atomic<bool> stopped_ = false;
  std::atomic<std::uint64_t> kept_{0};  // by every thread, in steps of kChainsPerPoll or so
};

}  // namespace kototsuna::chain_storage
