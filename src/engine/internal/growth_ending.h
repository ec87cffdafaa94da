// How growth's phases from PHASE3 on ended.
#pragma once

#include "engine/search_outcome.h"

namespace kototsuna::chain_storage {

// How phases 3 to 24 ended: the ending and, with chains, their length.
struct LongerEnding {
  GrowthEnding ending;
  int longest;
};

}  // namespace kototsuna::chain_storage
