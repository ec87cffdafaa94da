// Decides whether a typed word may join the word list.
#pragma once

#include <string_view>

namespace kototsuna {

// True when `word` (Shift-JIS bytes) has at least two kana units, an even
// byte count, only units of KanaTable, does not begin with "ん", "ー" or "～"
// and does not end with "ー" or "～". Units are cut by pairing bytes from the
// start, so a single-byte character anywhere spoils the pairing behind it.
bool IsValidWord(std::string_view word);

}  // namespace kototsuna
