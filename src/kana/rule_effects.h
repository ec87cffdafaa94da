// What the end rules that are off would change about a list's words, so that
// the window can say so after a read and after a search.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kana/word_ends.h"

namespace kototsuna {

// For each rule that is off, whether turning it on (alone) would give `word`
// other ends or another use (EndsOf); all false for a rule that is on.
struct WordRuleEffects {
  bool katakana = false;    // a katakana unit at an end would count as its hiragana
  bool long_vowel = false;  // a final ー or ～ would be skipped
  bool skip_n = false;      // the word ends in ん and would be left out

  bool any() const { return katakana || long_vowel || skip_n; }
};

WordRuleEffects RuleEffectsOf(std::string_view word, const EndRules& rules);

// The words of a list that each rule that is off would treat otherwise,
// counted once per distinct item that IsKanaText takes: the words the read
// status counts.
struct RuleEffects {
  std::size_t katakana = 0;
  std::size_t long_vowel = 0;
  std::size_t long_vowel_wave_dash = 0;  // of `long_vowel`, those ending in ～
  std::size_t skip_n = 0;
  // Whether some item of the list (any item the search links, kana or not)
  // begins with ー or ～ under the rules: a word ending in one may then have
  // had a next word even with long_vowel off.
  bool length_mark_head = false;

  bool any() const { return katakana > 0 || long_vowel > 0 || skip_n > 0; }
  bool operator==(const RuleEffects&) const = default;
};

RuleEffects CountRuleEffects(const std::vector<std::string>& items, const EndRules& rules);

}  // namespace kototsuna
