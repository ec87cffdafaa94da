/*
 * Judges Shift-JIS bytes as a word by cutting them into two-byte units from the start and looking
 * each up in KanaTable, or also among the katakana where a rule or the caller admits them.
 * IsValidWord gives a bare yes or no under fixed rules. CheckWord runs Check, which stops at the
 * first fault, and after a refusal runs it again with more rules on to learn which would let the
 * word in.
 */
#include "kana/word_validation.h"

#include <algorithm>

#include "kana/kana_table.h"

namespace kototsuna {
namespace {

constexpr std::string_view kN = "\x82\xF1";          // ん
constexpr std::string_view kKatakanaN = "\x83\x93";  // ン
constexpr std::string_view kLongVowel = "\x81\x5B";  // ー
constexpr std::string_view kWaveDash = "\x81\x60";   // ～

bool IsLengthMark(std::string_view unit) { return unit == kLongVowel || unit == kWaveDash; }

// A Shift-JIS lead byte: the character starting there has two bytes.
bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// The character that begins at `at`, as far as the word holds it.
std::string_view CharacterAt(std::string_view word, std::size_t at) {
  // A lead byte that ends the word has no partner, so it is returned alone as one byte.
  const bool two = IsLeadByte(static_cast<unsigned char>(word[at])) && at + 1 < word.size();
  return word.substr(at, two ? 2 : 1);
}

bool InAlphabet(std::string_view unit, bool katakana) {
  return IsKanaTableUnit(unit) || (katakana && IsKatakanaUnit(unit));
}

WordCheck Check(std::string_view word, const EndRules& rules) {
  WordCheck check;
  for (std::size_t at = 0; at < word.size(); at += 2) {
    // The size test catches a lone final byte: in a word of 3 bytes, at = 2 fails here and
    // position becomes 1.
    if (at + 1 >= word.size() || !InAlphabet(word.substr(at, 2), rules.katakana)) {
      check.fault = WordFault::kBadCharacter;
      check.character = std::string(CharacterAt(word, at));
      check.position = at / 2;
      return check;
    }
  }
  // An empty word skips the loop and stops here, so both substr calls below have two bytes to cut.
  if (word.size() < 2 * kMinWordUnits) {
    check.fault = WordFault::kTooShort;
    return check;
  }
  const std::string_view first = word.substr(0, 2);
  if (first == kN || first == kKatakanaN || IsLengthMark(first)) {
    check.fault = WordFault::kBadFirst;
    check.character = std::string(first);
    return check;
  }
  const std::string_view last = word.substr(word.size() - 2);
  if (IsLengthMark(last) && !rules.long_vowel) {
    check.fault = WordFault::kBadLast;
    check.character = std::string(last);
    // Counted from 0: a word of 6 bytes gives 6 / 2 - 1 = 2, its third unit.
    check.position = word.size() / 2 - 1;
  }
  return check;
}

}  // namespace

bool IsKanaTableUnit(std::string_view unit) {
  return std::find(KanaTable.begin(), KanaTable.end(), unit) != KanaTable.end();
}

bool IsKanaText(std::string_view item) {
  if (item.empty() || item.size() % 2 != 0) return false;
  for (std::size_t at = 0; at < item.size(); at += 2) {
    if (!InAlphabet(item.substr(at, 2), true)) return false;
  }
  return true;
}

bool IsValidWord(std::string_view word) {
  if (word.size() < 2 * kMinWordUnits) return false;
  if (word.size() % 2 != 0) return false;

  const std::string_view first = word.substr(0, 2);
  if (first == kN || first == kLongVowel || first == kWaveDash) return false;

  const std::string_view last = word.substr(word.size() - 2);
  if (last == kLongVowel || last == kWaveDash) return false;

  for (std::size_t i = 0; i < word.size(); i += 2) {
    if (!IsKanaTableUnit(word.substr(i, 2))) return false;
  }
  return true;
}

WordCheck CheckWord(std::string_view word, const EndRules& rules) {
  WordCheck check = Check(word, rules);
  if (check.ok()) return check;
  // The fewest rules that let it in: one alone if one does, else both.
  for (const AllowingRules trial :
       {AllowingRules{true, false}, AllowingRules{false, true}, AllowingRules{true, true}}) {
    // A trial naming a rule already on would only repeat a smaller one; with katakana on, just
    // long_vowel alone is tried.
    if ((trial.katakana && rules.katakana) || (trial.long_vowel && rules.long_vowel)) continue;
    EndRules more = rules;
    more.katakana = more.katakana || trial.katakana;
    more.long_vowel = more.long_vowel || trial.long_vowel;
    // Only allowed_by is taken from a trial, so the fault stays the one found under the caller's
    // rules.
    if (Check(word, more).ok()) {
      check.allowed_by = trial;
      break;
    }
  }
  return check;
}

}  // namespace kototsuna
