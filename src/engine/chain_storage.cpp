// The memory meter that every chain list is counted on.
#include "internal/chain_storage.h"

#include <algorithm>

namespace kototsuna::chain_storage {

void MemoryMeter::CheckResident(std::size_t bytes) {
  // fetch_add returns the old sum, so bytes is added again to get the new one; small requests
  // gather until they reach 1 MiB.
  if (since_check_.fetch_add(bytes, std::memory_order_relaxed) + bytes < kResidentCheckBytes) return;
  since_check_.store(0, std::memory_order_relaxed);
  // A large block is resident as soon as it is filled, between two checks.
  if (cap_->Exceeded(bytes, resident_base_ + held())) throw MemoryBudgetExceeded(budget_);
}

void MemoryMeter::Acquire(std::size_t bytes) {
  // Runs before anything is counted, so a throw leaves held_ as it was.
  if (cap_ != nullptr) CheckResident(bytes);
  std::size_t held = held_.load(std::memory_order_relaxed);
  if (sharers_ == 0) {
    // Subtracts because held + bytes could overflow; the first test keeps the subtraction from
    // wrapping. Budget 100 and bytes 30 refuse a held of 71.
    if (bytes > budget_ || held > budget_ - bytes) throw MemoryBudgetExceeded(budget_);
    held += bytes;
    held_.store(held, std::memory_order_relaxed);
    if (held > peak_.load(std::memory_order_relaxed)) peak_.store(held, std::memory_order_relaxed);
    if (published_ != nullptr) published_->fetch_add(bytes, std::memory_order_relaxed);
    return;
  }
  // A failed exchange reloads held, so the budget is tested again with what other threads counted.
  do {
    if (bytes > budget_ || held > budget_ - bytes) throw MemoryBudgetExceeded(budget_);
  } while (!held_.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
  held += bytes;
  std::size_t peak = peak_.load(std::memory_order_relaxed);
  // Ends without storing once another thread has recorded a peak at least as high.
  while (peak < held && !peak_.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
  if (published_ != nullptr) published_->fetch_add(bytes, std::memory_order_relaxed);
}

}  // namespace kototsuna::chain_storage
