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
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/stop_poll.h"

namespace kototsuna::chain_storage {

struct WalkStopped {};

class WalkStop {
 public:
  // A poll per this many kept chains: a few microseconds of walking, and
  // too few on small lists to ask the poll at all.
  static constexpr std::size_t kChainsPerPoll = 1024;

  explicit WalkStop(StopPoll& poll) : poll_(poll) {}
  WalkStop(const WalkStop&) = delete;
  WalkStop& operator=(const WalkStop&) = delete;

  bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
  // Tells every thread of the walk to stop (one of them failed).
  void Stop() { stopped_.store(true, std::memory_order_relaxed); }
  // Asks the poll now, from the caller's thread while it waits for others.
  bool CheckNow() {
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
      since_poll_ = 0;
      if (asks_poll_ && stop_.poll_.Poll()) stop_.stopped_.store(true, std::memory_order_relaxed);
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
  std::atomic<bool> stopped_ = false;
};

}  // namespace kototsuna::chain_storage
