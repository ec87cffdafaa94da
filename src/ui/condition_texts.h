// The conditions on the chain as the window names them: the marks beside
// the words, the status line, the 条件… dialog's list and the refusals.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "kana/word_ends.h"
#include "wordlist/word_list_document.h"
#include "wordlist/word_marks.h"

namespace kototsuna {

// Said when a new list or a clear drops the conditions of the old one.
inline constexpr char kConditionsDroppedText[] = "条件を外しました（条件はリストごとに付けます）";

// A word as the list shows it with its marks after it: "でんき　［最初・必ず使う］";
// the word alone when it has none.
QString MarkedWordText(const QString& word, MarkSet marks);

// The conditions in force in one line, empty when there are none:
// 「条件: 最初 でんき、最後の字 ん、使わない 2語、必ず使う 1語」.
QString ConditionsLine(const WordListDocument& document);

// The conditions in force, one kind a line with the words named, for the
// 条件… dialog; 「条件はありません」 when there are none.
QString ConditionsListText(const WordListDocument& document);

// Why `kana` (as typed) cannot be a first or last kana under `rules`; empty
// when it can, or when it is empty (no condition).
QString KanaConditionRefusal(const QString& kana, const EndRules& rules);

// The kana as a condition holds it (Shift-JIS); nothing for an empty one.
std::optional<std::string> KanaCondition(const QString& kana);

}  // namespace kototsuna
