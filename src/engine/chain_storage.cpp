// The memory meter that every chain list is counted on.
#include "internal/chain_storage.h"

#include <algorithm>

namespace kototsuna::chain_storage {

void MemoryMeter::Acquire(std::size_t bytes) {
  if (bytes > budget_ || held_ > budget_ - bytes) {
    throw MemoryBudgetExceeded(BudgetExceededText(budget_));
  }
  held_ += bytes;
  peak_ = std::max(peak_, held_);
}

}  // namespace kototsuna::chain_storage
