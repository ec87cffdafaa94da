// The threads of unbounded searches that were given up on, still winding
// down.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kototsuna {

// A stop or a time limit must be obeyed within a tenth of a second, but a
// single step of the linear solver (loading a program of 200,000 columns,
// copying it for branch and bound, a factorization) can take longer before
// it looks at its limits again. SolveLongestChain therefore solves on a
// thread of its own and, when that thread does not return soon after a
// stop, answers with what it has found so far and hands the thread here,
// where it finishes its step, sees its own stop flag and frees its memory.
//
// The owner outlives every search that may adopt into it (the window, the
// command line's run): its destructor waits for the adopted threads, so
// that none runs on while the program's static objects are torn down.
class AbandonedSolves {
 public:
  AbandonedSolves() = default;
  ~AbandonedSolves();
  AbandonedSolves(const AbandonedSolves&) = delete;
  AbandonedSolves& operator=(const AbandonedSolves&) = delete;

  // Takes over `thread`, which sets `*finished` as its last act. Threads
  // adopted earlier that have finished are joined here, so that a window
  // stopped a hundred times holds no hundred threads.
  void Adopt(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished);
  // How many adopted threads have not been joined yet.
  std::size_t Pending();

 private:
  struct Adopted {
    std::thread thread;
    std::shared_ptr<const std::atomic<bool>> finished;
  };
  std::mutex mutex_;
  std::vector<Adopted> adopted_;
};

}  // namespace kototsuna
