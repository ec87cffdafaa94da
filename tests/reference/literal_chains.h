// Every chain of a small list, found by trying every order, and the
// conditions a user may put on a chain read plainly from their wording: the
// check that both searches' longest chains are measured against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conditions/chain_conditions.h"
#include "kana/word_ends.h"

namespace kototsuna::literal {

// Whether `chain` (list positions) meets the conditions, as they are
// worded: the first word is the first item, or begins with the first kana;
// the last word is the last item, or ends with the last kana; no left-out
// word is in it; every required word is. A word's beginning and end and a
// kana are read by PlainEndsOf and PlainUnit, so that folding and the
// rules apply to them alike.
bool PlainMeets(const std::vector<std::string>& items, const EndRules& rules, const ChainConditions& conditions,
                const std::vector<int>& chain);

struct PlainLongest {
  int length = 0;  // 0 when no chain (two words at least) meets the conditions
  std::uint64_t count = 0;
};

// Tries every chain of distinct items, each linking to the next, and keeps
// the longest that meet the conditions. Exponential: for lists of a dozen
// words.
PlainLongest PlainLongestUnder(const std::vector<std::string>& items, const EndRules& rules,
                               const ChainConditions& conditions = {});

}  // namespace kototsuna::literal
