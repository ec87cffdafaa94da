// A word's two ends, the units that decide where it may stand in a chain,
// under the rules the user chose.
//
// Every part of the program that links words (the word table, the word
// classes and the forecast through it, the unbounded search's class graph)
// takes a word's head and tail from EndsOf, so the rules live here alone.
//
// Without any rule a word's head is its first two bytes and its tail its
// last two, whatever the character boundaries, and every item of two bytes
// or more links. The rules, each off unless asked for:
//
//   fold        voiced, semi-voiced and small kana fold to their plain
//               forms (FoldKana): が→か, ぱ→は, っ→つ, ゃ→や.
//   katakana    a katakana unit counts as its hiragana (ア = あ, ァ = ぁ,
//               ン = ん), so folding then folds katakana too; ヵ and ヶ
//               count as か and け; ヴ, which has no hiragana in code page
//               932, stays itself, and folding takes it to う.
//   long_vowel  a final ー or ～, one or more, is skipped: the tail is the
//               unit before them (スーパー ends in パ, folded は). A word of
//               such marks alone has no tail and links to nothing.
//   skip_n      a word whose tail (after the two rules above) is ん is left
//               out of the search: it keeps its place in the list and the
//               word table but links to nothing.
//
// Worked example, with every rule on: スーパー has head す, tail は;
// ラーメン has tail ん and is left out; ーー has no tail; がっこう has
// head か, tail う.
#pragma once

#include <cstdint>
#include <string_view>

namespace kototsuna {

struct EndRules {
  bool fold = false;
  bool katakana = false;
  bool long_vowel = false;
  bool skip_n = false;

  // True when a rule beyond folding is on.
  bool AnyWordRule() const { return katakana || long_vowel || skip_n; }
  bool operator==(const EndRules&) const = default;
};

// One end of a word: at most two bytes, fewer only for an item shorter
// than two bytes (or a missing tail).
class EndUnit {
 public:
  EndUnit() = default;
  explicit EndUnit(std::string_view bytes);

  std::string_view view() const { return std::string_view(bytes_, size_); }
  std::size_t size() const { return size_; }
  bool operator==(const EndUnit& other) const { return view() == other.view(); }

 private:
  char bytes_[2] = {};
  std::uint8_t size_ = 0;
};

// Whether a word takes part in chains, and why not.
enum class EndUse : std::uint8_t {
  kLinks,     // takes part
  kTooShort,  // fewer than two bytes
  kNoTail,    // nothing but final ー or ～ under long_vowel
  kEndsInN,   // its tail is ん under skip_n
};

struct WordEnds {
  EndUnit head;
  EndUnit tail;  // empty for EndUse::kNoTail
  EndUse use = EndUse::kLinks;

  bool links() const { return use == EndUse::kLinks; }
};

// The ends of `word` (Shift-JIS bytes) under `rules`. Allocates nothing;
// a list of a hundred thousand words takes a few milliseconds.
WordEnds EndsOf(std::string_view word, const EndRules& rules);

// The unit that a kana typed for a condition or shown as an end stands for
// under `rules`: the same transform EndsOf gives a head (katakana to
// hiragana under katakana, then folding under fold).
EndUnit EndUnitOf(std::string_view unit, const EndRules& rules);

// True when `unit` (two bytes) is a katakana of code page 932 (ァ to ヶ).
bool IsKatakanaUnit(std::string_view unit);

}  // namespace kototsuna
