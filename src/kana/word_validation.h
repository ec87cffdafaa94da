// Decides whether a typed word may join the word list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kana/word_ends.h"

namespace kototsuna {

// A typed word has at least this many kana units; the refusal says so.
inline constexpr std::size_t kMinWordUnits = 2;

// True when `word` (Shift-JIS bytes) has at least kMinWordUnits kana units,
// an even byte count, only units of KanaTable, does not begin with "ん", "ー"
// or "～" and does not end with "ー" or "～". Units are cut by pairing bytes
// from the start, so a single-byte character anywhere spoils the pairing
// behind it.
bool IsValidWord(std::string_view word);

// Why a typed word is refused, checked in this order: the first unit outside
// the alphabet, then the length, then the first unit, then the last.
enum class WordFault : std::uint8_t {
  kNone,
  kBadCharacter,  // a unit outside the alphabet, or a lone final byte
  kTooShort,      // fewer than two units
  kBadFirst,      // begins with ん, ー or ～ (or ン where katakana are taken)
  kBadLast,       // ends in ー or ～
};

// The rules that are off and, turned on together, would let a refused word
// in; both false when no rule would.
struct AllowingRules {
  bool katakana = false;
  bool long_vowel = false;

  bool any() const { return katakana || long_vowel; }
  bool operator==(const AllowingRules&) const = default;
};

struct WordCheck {
  WordFault fault = WordFault::kNone;
  // For kBadCharacter, kBadFirst and kBadLast: the character at fault, as it
  // stands in the word (one byte for a single-byte character or a lone
  // final byte, else two), and its place, 0 for the first. Every unit before
  // it is a kana, so its place counts characters as well as units. A copy,
  // so that the check outlives the text it was made from.
  std::string character;
  std::size_t position = 0;
  AllowingRules allowed_by;

  bool ok() const { return fault == WordFault::kNone; }
};

// Checks a typed word under `rules`. With katakana on, the alphabet takes the
// katakana of code page 932 too (83 40 to 83 96, without 83 7F), and ン may
// not begin a word as ん may not; with long_vowel on, a word may end in ー
// or ～. Folding and skip_n change nothing here: a word ending in ん is
// listed under skip_n, only left out of the search. With every rule off a
// word passes exactly when IsValidWord takes it.
WordCheck CheckWord(std::string_view word, const EndRules& rules);

// True when `unit` (two bytes) is in KanaTable.
bool IsKanaTableUnit(std::string_view unit);

// True when `item` is made of two-byte units of KanaTable or katakana alone
// (one unit or more, in any place): the text that the search chains as
// words, whichever rules are on.
bool IsKanaText(std::string_view item);

}  // namespace kototsuna
