// The classes that may follow each class, as one array growth reads per pair.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/word_classes.h"
#include "internal/metered_vector.h"

namespace kototsuna::chain_storage {

// The class graph of one run: the classes that may follow class a are
// follower[start[a] .. start[a + 1]), ascending, as WordClasses has them.
// A pair is a place p in `follower`; growth keeps per-pair figures at the
// same places.
struct ClassPairs {
  explicit ClassPairs(MemoryMeter& meter) : start(meter), count(meter), follower(meter) {}

  // Copies the links of `classes`, counted on the meter.
  void Index(const WordClasses& classes);

  std::size_t classes() const { return count.size(); }
  std::size_t size() const { return follower.size(); }

  MeteredVector<std::uint32_t> start;  // per class, and one past the last
  MeteredVector<std::uint32_t> count;  // per class: start's step, read once per state
  // Class numbers stay below 2^16: a list has at most 9999 words.
  MeteredVector<std::uint16_t> follower;
  std::size_t most = 0;  // the most followers of any class
};

}  // namespace kototsuna::chain_storage
