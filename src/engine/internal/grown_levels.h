// What growth leaves for its output walk.
#pragma once

#include <cstddef>
#include <memory>
#include <variant>
#include <vector>

#include "internal/depth_first_growth.h"
#include "internal/state_levels.h"

namespace kototsuna::chain_storage {

// The levels of every class chain, which stay in the run's storage.
struct ClassChainLevels {};

// Growth over states' levels, from length 1 up, kept for the walk.
template <std::size_t W>
using StateLevels = std::vector<std::unique_ptr<StateLevel<W>>>;

// The grown levels as the grower left them, for the walk that suits them;
// nothing when growth ended without chains, or once they are walked.
using GrownLevels = std::variant<std::monostate, ClassChainLevels, StateLevels<1>, StateLevels<2>, StateLevels<4>,
                                 std::unique_ptr<DepthFirstGrowth<1>>, std::unique_ptr<DepthFirstGrowth<2>>,
                                 std::unique_ptr<DepthFirstGrowth<4>>>;

}  // namespace kototsuna::chain_storage
