// The alphabet of kana units that a typed word may be made of.
#pragma once

#include <array>
#include <string_view>

namespace kototsuna {

// The 84 Shift-JIS units a typed word may contain, in lookup order: the
// hiragana of code page 932 except the small ゎ, plus "ー" and "～".
// Every entry is one two-byte unit (lead byte 81 or 82).
extern const std::array<std::string_view, 84> KanaTable;

}  // namespace kototsuna
