#include "kana/word_validation.h"

#include <algorithm>

#include "kana/kana_table.h"

namespace kototsuna {
namespace {

constexpr std::string_view kN = "\x82\xF1";          // ん
constexpr std::string_view kLongVowel = "\x81\x5B";  // ー
constexpr std::string_view kWaveDash = "\x81\x60";   // ～

bool InKanaTable(std::string_view unit) {
  return std::find(KanaTable.begin(), KanaTable.end(), unit) != KanaTable.end();
}

}  // namespace

bool IsValidWord(std::string_view word) {
  if (word.size() < 4) return false;
  if (word.size() % 2 != 0) return false;

  const std::string_view first = word.substr(0, 2);
  if (first == kN || first == kLongVowel || first == kWaveDash) return false;

  const std::string_view last = word.substr(word.size() - 2);
  if (last == kLongVowel || last == kWaveDash) return false;

  for (std::size_t i = 0; i < word.size(); i += 2) {
    if (!InKanaTable(word.substr(i, 2))) return false;
  }
  return true;
}

}  // namespace kototsuna
