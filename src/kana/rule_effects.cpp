// Counting the words that the rules which are off would treat otherwise.
#include "kana/rule_effects.h"

#include <algorithm>

#include "kana/word_validation.h"

namespace kototsuna {
namespace {

constexpr std::string_view kLongVowel = "\x81\x5B";  // ー
constexpr std::string_view kWaveDash = "\x81\x60";   // ～

bool SameEnds(const WordEnds& a, const WordEnds& b) { return a.head == b.head && a.tail == b.tail && a.use == b.use; }

// Works out the ends again with this one rule switched on and the others as they are, then
// compares them with `now`, the ends under the rules as given. A rule already on has nothing to
// change.
bool ChangedBy(std::string_view word, const EndRules& rules, const WordEnds& now, bool EndRules::*rule) {
  if (rules.*rule) return false;
  EndRules with = rules;
  with.*rule = true;
  return !SameEnds(now, EndsOf(word, with));
}

}  // namespace

WordRuleEffects RuleEffectsOf(std::string_view word, const EndRules& rules) {
  const WordEnds now = EndsOf(word, rules);
  // The order must follow the fields of WordRuleEffects, since the values are matched by position.
  return {ChangedBy(word, rules, now, &EndRules::katakana), ChangedBy(word, rules, now, &EndRules::long_vowel),
          ChangedBy(word, rules, now, &EndRules::skip_n)};
}

RuleEffects CountRuleEffects(const std::vector<std::string>& items, const EndRules& rules) {
  RuleEffects effects;
  // Views sorted rather than a set of strings: a read list may hold millions
  // of lines.
  std::vector<std::string_view> words;
  // Looks at every item, since length_mark_head also covers items that are not kana; just the kana
  // ones go on to be counted.
  for (const std::string& item : items) {
    const WordEnds ends = EndsOf(item, rules);
    if (ends.links() && (ends.head.view() == kLongVowel || ends.head.view() == kWaveDash)) {
      effects.length_mark_head = true;
    }
    if (IsKanaText(item)) words.emplace_back(item);
  }
  // unique drops just neighbouring repeats, so equal words must first be sorted together.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  for (const std::string_view word : words) {
    // Each rule is tried alone, so one word can add to several counts.
    const WordRuleEffects effect = RuleEffectsOf(word, rules);
    effects.katakana += effect.katakana ? 1 : 0;
    effects.skip_n += effect.skip_n ? 1 : 0;
    if (effect.long_vowel) {
      ++effects.long_vowel;
      if (word.substr(word.size() - 2) == kWaveDash) ++effects.long_vowel_wave_dash;
    }
  }
  return effects;
}

}  // namespace kototsuna
