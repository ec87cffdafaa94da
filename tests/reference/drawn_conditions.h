// Conditions on the chain drawn at random from a real list: each names
// words and kana the list has, so that most of them leave some chain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conditions/chain_conditions.h"
#include "kana/word_ends.h"

namespace kototsuna::literal {

// Draws, reproducibly from `seed`, which ends are fixed (neither, a first
// word or first kana, a last word or last kana, or one of each) and zero to
// two left-out and zero to two required words. Words are drawn from those
// that link under `rules`; a first kana is the head of one as the list
// spells it, a last kana the tail of one as the rules read it. The drawn
// conditions may still contradict each other: that is a case too.
ChainConditions DrawConditions(const std::vector<std::string>& items, const EndRules& rules, std::uint32_t seed);

}  // namespace kototsuna::literal
