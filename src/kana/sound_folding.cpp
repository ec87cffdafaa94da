#include "kana/sound_folding.h"

#include <array>
#include <utility>

namespace kototsuna {
namespace {

// Source unit, then its plain target. No target is also a source, so one
// pass over a unit is enough.
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> kFoldTable = {{
    {"\x82\xAA", "\x82\xA9"}, {"\x82\xAC", "\x82\xAB"}, {"\x82\xAE", "\x82\xAD"},  // がぎぐ
    {"\x82\xB0", "\x82\xAF"}, {"\x82\xB2", "\x82\xB1"},                            // げご
    {"\x82\xB4", "\x82\xB3"}, {"\x82\xB6", "\x82\xB5"}, {"\x82\xB8", "\x82\xB7"},  // ざじず
    {"\x82\xBA", "\x82\xB9"}, {"\x82\xBC", "\x82\xBB"},                            // ぜぞ
    {"\x82\xBE", "\x82\xBD"}, {"\x82\xC0", "\x82\xBF"}, {"\x82\xC3", "\x82\xC2"},  // だぢづ
    {"\x82\xC5", "\x82\xC4"}, {"\x82\xC7", "\x82\xC6"},                            // でど
    {"\x82\xCE", "\x82\xCD"}, {"\x82\xD1", "\x82\xD0"}, {"\x82\xD4", "\x82\xD3"},  // ばびぶ
    {"\x82\xD7", "\x82\xD6"}, {"\x82\xDA", "\x82\xD9"},                            // べぼ
    {"\x82\xCF", "\x82\xCD"}, {"\x82\xD2", "\x82\xD0"}, {"\x82\xD5", "\x82\xD3"},  // ぱぴぷ
    {"\x82\xD8", "\x82\xD6"}, {"\x82\xDB", "\x82\xD9"},                            // ぺぽ
    {"\x82\x9F", "\x82\xA0"}, {"\x82\xA1", "\x82\xA2"}, {"\x82\xA3", "\x82\xA4"},  // ぁぃぅ
    {"\x82\xA5", "\x82\xA6"}, {"\x82\xA7", "\x82\xA8"},                            // ぇぉ
    {"\x82\xC1", "\x82\xC2"},                                                      // っ
    {"\x82\xE1", "\x82\xE2"}, {"\x82\xE3", "\x82\xE4"}, {"\x82\xE5", "\x82\xE6"},  // ゃゅょ
}};

}  // namespace

std::string_view FoldUnit(std::string_view unit) {
  for (const auto& [source, target] : kFoldTable) {
    if (unit == source) return target;
  }
  return unit;
}

std::string FoldKana(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); i += 2) {
    result += FoldUnit(text.substr(i, 2));
  }
  return result;
}

}  // namespace kototsuna
