// What a user may ask of a chain besides its length: where it starts and
// ends, which words it leaves out and which it must take in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kana/word_ends.h"

namespace kototsuna {

// Every condition is optional; words are list positions (0-based), kana
// one Shift-JIS unit as the user gave it. Kana are compared as the
// searches compare ends (ConditionUnit), so with folding ぱ asks for は,
// and with the katakana rule パ does too.
//
//   first_item / first_kana  the chain's first word is that item / begins
//                            with that kana
//   last_item / last_kana    the chain's last word is that item / ends with
//                            that kana (its tail under the rules)
//   excluded                 items no chain may use
//   required                 items every chain must use
//
// Example: in あか かさ さた かな with first_kana か and last_kana た,
// the chains are かさ→さた only (あか begins with あ; かな ends in な).
struct ChainConditions {
  std::optional<int> first_item;
  std::optional<std::string> first_kana;
  std::optional<int> last_item;
  std::optional<std::string> last_kana;
  std::vector<int> excluded;
  std::vector<int> required;

  bool empty() const {
    return !first_item && !first_kana && !last_item && !last_kana && excluded.empty() && required.empty();
  }
  bool operator==(const ChainConditions&) const = default;
};

// The end unit a condition's kana stands for under `rules`: the head that
// EndsOf gives the kana read as a word. Nothing when `kana` is not one
// two-byte unit.
std::optional<EndUnit> ConditionUnit(std::string_view kana, const EndRules& rules);

// Why no chain can meet the conditions, found from the conditions and the
// words' ends alone, before any search.
enum class ConditionConflict {
  kNone,
  kItemOutOfRange,      // a position past the list's end
  kFirstIsLast,         // one word cannot be both ends of a chain
  kExcludedInUse,       // a left-out word is also first, last or required
  kWordDoesNotLink,     // first, last or a required word takes part in no chain
  kFirstKanaMismatch,   // the first word does not begin with the first kana
  kLastKanaMismatch,    // the last word does not end with the last kana
  kBadKana,             // a kana that is not one two-byte unit
};

ConditionConflict FindConditionConflict(const std::vector<std::string>& items, const EndRules& rules,
                                        const ChainConditions& conditions);

// Whether `chain` (list positions in chain order) meets every condition.
// It does not check that the chain links.
bool MeetsConditions(const std::vector<std::string>& items, const EndRules& rules,
                     const ChainConditions& conditions, const std::vector<int>& chain);

}  // namespace kototsuna
