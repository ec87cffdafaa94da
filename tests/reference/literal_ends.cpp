// The end rules, one step per rule, in the order they are worded.
#include "reference/literal_ends.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "kana/shift_jis.h"
#include "kana/sound_folding.h"

namespace kototsuna::literal {
namespace {

const std::string kLongVowelMark = "\x81\x5B";  // ー
const std::string kWaveDash = "\x81\x60";       // ～
const std::string kSmallVu = "\x83\x94";        // ヴ
const std::string kPlainU = "\x82\xA4";         // う
const std::string kHiraganaN = "\x82\xF1";      // ん

// The one Unicode character that `utf8` holds when it is a single
// three-byte sequence, else 0.
char32_t SingleCharacter(const std::string& utf8) {
  if (utf8.size() != 3) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  if ((byte(0) & 0xF0) != 0xE0 || (byte(1) & 0xC0) != 0x80 || (byte(2) & 0xC0) != 0x80) return 0;
  return static_cast<char32_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
}

std::string Utf8Of(char32_t c) {
  std::string out;
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

// The katakana block of Unicode sits 0x60 above its hiragana; ヴ ヵ ヶ have
// partners (ゔ ゕ ゖ) that code page 932 cannot hold.
std::string KatakanaAsHiragana(const std::string& unit) {
  const char32_t c = SingleCharacter(ShiftJisToUtf8(unit));
  if (c < U'\u30A1' || c > U'\u30F6') return unit;
  if (c == U'\u30F4') return unit;                      // ヴ
  if (c == U'\u30F5') return Utf8ToShiftJis("\u304B");  // ヵ → か
  if (c == U'\u30F6') return Utf8ToShiftJis("\u3051");  // ヶ → け
  return Utf8ToShiftJis(Utf8Of(c - 0x60));
}

}  // namespace

std::string PlainUnit(const std::string& unit, const EndRules& rules) {
  std::string read = rules.katakana ? KatakanaAsHiragana(unit) : unit;
  if (rules.fold) read = rules.katakana && read == kSmallVu ? kPlainU : FoldKana(read);
  return read;
}

PlainEnds PlainEndsOf(const std::string& word, const EndRules& rules) {
  PlainEnds ends;
  const std::size_t take = std::min<std::size_t>(2, word.size());
  ends.head = PlainUnit(word.substr(0, take), rules);
  if (word.size() < 2) {
    ends.tail = PlainUnit(word.substr(word.size() - take), rules);
    ends.links = false;
    return ends;
  }
  std::string rest = word;
  if (rules.long_vowel) {
    while (rest.size() >= 2 && (rest.compare(rest.size() - 2, 2, kLongVowelMark) == 0 ||
                                rest.compare(rest.size() - 2, 2, kWaveDash) == 0)) {
      rest.resize(rest.size() - 2);
    }
    if (rest.size() < 2) {
      ends.has_tail = false;
      ends.links = false;
      return ends;
    }
  }
  ends.tail = PlainUnit(rest.substr(rest.size() - 2), rules);
  if (rules.skip_n && ends.tail == kHiraganaN) {
    ends.ends_in_n = true;
    ends.links = false;
  }
  return ends;
}

}  // namespace kototsuna::literal
