// The unbounded search's chain as the result line it is shown and saved as.
#pragma once

#include <string>
#include <vector>

namespace kototsuna {

// The chain as a result line: the items' bytes (Shift-JIS) joined by "→"
// (81 A8), without a line end; empty for an empty chain.
std::string SolverChainLine(const std::vector<std::string>& items, const std::vector<int>& chain);

}  // namespace kototsuna
