// The solver's chain read word by word by the plain reading of the rules
// (reference/literal_ends.h), and against the conditions it was asked for.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "conditions/chain_conditions.h"
#include "reference/literal_ends.h"
#include "solver/longest_chain.h"

namespace kototsuna::testing {

// A chain, when there is one, has two words or more; every word is a list
// position used once, takes part in chains under `rules`, and begins with
// the unit the word before it ends in.
inline void ExpectValidChain(const std::vector<std::string>& items, const EndRules& rules, const SolverResult& result) {
  ASSERT_EQ(result.chain.size(), static_cast<std::size_t>(result.length));
  if (result.length != 0) {
    EXPECT_GE(result.length, 2);
  }
  std::set<int> seen;
  for (std::size_t k = 0; k < result.chain.size(); ++k) {
    const int item = result.chain[k];
    ASSERT_GE(item, 0);
    ASSERT_LT(item, static_cast<int>(items.size()));
    EXPECT_TRUE(seen.insert(item).second) << "item " << item << " used twice";
    const literal::PlainEnds ends = literal::PlainEndsOf(items[item], rules);
    EXPECT_TRUE(ends.links) << "item " << item << " cannot stand in a chain";
    if (k == 0) continue;
    const literal::PlainEnds before = literal::PlainEndsOf(items[result.chain[k - 1]], rules);
    EXPECT_EQ(before.tail, ends.head) << "break after position " << k - 1;
  }
}

// As ExpectValidChain, and a chain found meets `conditions`.
inline void ExpectValidChainUnder(const std::vector<std::string>& items, const EndRules& rules,
                                  const ChainConditions& conditions, const SolverResult& result) {
  ExpectValidChain(items, rules, result);
  if (result.length > 0) {
    EXPECT_TRUE(MeetsConditions(items, rules, conditions, result.chain));
  }
}

}  // namespace kototsuna::testing
