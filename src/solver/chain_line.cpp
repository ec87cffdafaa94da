// The result line of a solver's chain, in the list's own bytes.
#include "solver/chain_line.h"

namespace kototsuna {

std::string SolverChainLine(const std::vector<std::string>& items, const std::vector<int>& chain) {
  std::string line;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    if (k > 0) line += "\x81\xA8";
    line += items[chain[k]];
  }
  return line;
}

}  // namespace kototsuna
