// The chains that meet the conditions a chain's beginning does not decide.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "engine/chain_set.h"
#include "engine/stop_poll.h"
#include "engine/word_classes.h"
#include "engine/word_table.h"

namespace kototsuna::chain_storage {

struct PickedChains {
  std::unique_ptr<ChainSet::Storage> chains;  // in key order; none when no chain meets the conditions
  int length = 0;                             // words per chain; 0 when none
};

// Growth shapes what a chain's beginning decides; the last word or kana
// and the required words (WordTable::PicksChains) are met by picking:
// every chain of the longest length at which some grown chain meets them.
// `longest` holds the grown chains of `grown_length` words; when none of
// them meets the conditions, every shorter grown chain is visited, depth
// first in key order, and the deepest that meet them kept. Nothing when
// `poll` asks for a stop. The picked chains are counted within `budget`
// (throws MemoryBudgetExceeded).
std::optional<PickedChains> PickChains(const WordTable& table, const WordClasses& classes, const ChainSet& longest,
                                       int grown_length, StopPoll& poll, std::size_t budget);

}  // namespace kototsuna::chain_storage
