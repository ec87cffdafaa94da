// Joining the threads of searches that were given up on.
#include "solver/abandoned_solves.h"

#include <algorithm>

namespace kototsuna {

AbandonedSolves::~AbandonedSolves() {
  // Blocks until each thread ends; destroying a std::thread still joinable would call
  // std::terminate.
  for (Adopted& adopted : adopted_) adopted.thread.join();
}

void AbandonedSolves::Adopt(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished) {
  const std::lock_guard lock(mutex_);
  // Unfinished threads move to the front, so the joins below wait only for threads past their last
  // act and hold the mutex briefly.
  const auto done = std::partition(adopted_.begin(), adopted_.end(),
                                   [](const Adopted& adopted) { return !adopted.finished->load(); });
  for (auto it = done; it != adopted_.end(); ++it) it->thread.join();
  adopted_.erase(done, adopted_.end());
  adopted_.push_back({std::move(thread), std::move(finished)});
}

std::size_t AbandonedSolves::Pending() {
  const std::lock_guard lock(mutex_);
  return adopted_.size();
}

}  // namespace kototsuna
