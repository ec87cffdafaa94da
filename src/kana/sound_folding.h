// Folding of voiced, semi-voiced and small kana to their plain forms.
#pragma once

#include <string>
#include <string_view>

namespace kototsuna {

// Returns `text` with every voiced or semi-voiced kana replaced by its plain
// form and every small kana (except ゎ) by its full-size form: が→か, ぱ→は,
// っ→つ, ゃ→や, ぁ→あ. Units are cut by pairing bytes from the start; any
// other unit, and a lone final byte, is kept as it is.
std::string FoldKana(std::string_view text);

// FoldKana of one unit without a copy: the folded unit's bytes (static), or
// `unit` itself when it does not fold.
std::string_view FoldUnit(std::string_view unit);

}  // namespace kototsuna
