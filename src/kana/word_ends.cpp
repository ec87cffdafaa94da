// A word's head and tail under the end rules.
#include "kana/word_ends.h"

#include <algorithm>

#include "kana/sound_folding.h"

namespace kototsuna {
namespace {

constexpr std::string_view kN = "\x82\xF1";          // ん
constexpr std::string_view kLongVowel = "\x81\x5B";  // ー
constexpr std::string_view kWaveDash = "\x81\x60";   // ～
constexpr std::string_view kVu = "\x83\x94";         // ヴ
constexpr std::string_view kU = "\x82\xA4";          // う

constexpr unsigned char kKatakanaLead = 0x83;
constexpr unsigned char kFirstKatakanaTrail = 0x40;  // ァ
constexpr unsigned char kLastKatakanaTrail = 0x96;   // ヶ
constexpr unsigned char kFirstHiraganaTrail = 0x9F;  // ぁ

// The hiragana of a katakana unit, or the unit itself. Katakana ァ (83 40)
// to ン (83 93) run parallel to hiragana ぁ (82 9F) to ん (82 F1), except
// that trail byte 7F is not used in the katakana row.
EndUnit HiraganaOf(std::string_view unit) {
  if (!IsKatakanaUnit(unit)) return EndUnit(unit);
  const auto trail = static_cast<unsigned char>(unit[1]);
  switch (trail) {
    case 0x94:
      return EndUnit(kVu);  // ヴ has no hiragana in code page 932
    case 0x95:
      return EndUnit("\x82\xA9");  // ヵ counts as か
    case 0x96:
      return EndUnit("\x82\xAF");  // ヶ counts as け
    default:
      break;
  }
  const int offset = trail - kFirstKatakanaTrail - (trail > 0x7F ? 1 : 0);
  const char hiragana[2] = {'\x82', static_cast<char>(kFirstHiraganaTrail + offset)};
  return EndUnit(std::string_view(hiragana, 2));
}

bool IsLengthMark(std::string_view unit) { return unit == kLongVowel || unit == kWaveDash; }

}  // namespace

EndUnit::EndUnit(std::string_view bytes) : size_(static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 2))) {
  std::copy_n(bytes.data(), size_, bytes_);
}

bool IsKatakanaUnit(std::string_view unit) {
  if (unit.size() != 2 || static_cast<unsigned char>(unit[0]) != kKatakanaLead) return false;
  const auto trail = static_cast<unsigned char>(unit[1]);
  return trail >= kFirstKatakanaTrail && trail <= kLastKatakanaTrail && trail != 0x7F;
}

EndUnit EndUnitOf(std::string_view unit, const EndRules& rules) {
  EndUnit result = rules.katakana ? HiraganaOf(unit) : EndUnit(unit);
  if (rules.fold && result.size() == 2) {
    if (rules.katakana && result.view() == kVu) return EndUnit(kU);
    result = EndUnit(FoldUnit(result.view()));
  }
  return result;
}

WordEnds EndsOf(std::string_view word, const EndRules& rules) {
  WordEnds ends;
  const std::size_t unit = std::min<std::size_t>(2, word.size());
  ends.head = EndUnitOf(word.substr(0, unit), rules);
  if (word.size() < 2) {
    ends.tail = ends.head;
    ends.use = EndUse::kTooShort;
    return ends;
  }
  std::size_t end = word.size();
  if (rules.long_vowel) {
    while (end >= 2 && IsLengthMark(word.substr(end - 2, 2))) end -= 2;
    if (end < 2) {
      ends.use = EndUse::kNoTail;
      return ends;
    }
  }
  ends.tail = EndUnitOf(word.substr(end - 2, 2), rules);
  if (rules.skip_n && ends.tail.view() == kN) ends.use = EndUse::kEndsInN;
  return ends;
}

}  // namespace kototsuna
