// The end rules as the window names them: the menu's captions, why a typed
// word is refused, and what the rules that are off mean for a read list or
// a search.
#pragma once

#include <QString>

#include "kana/rule_effects.h"
#include "kana/word_validation.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {

// The captions of the rules' menu items, which the texts below name.
inline constexpr char kKatakanaRuleName[] = "カタカナとひらがなを区別しない";
inline constexpr char kLongVowelRuleName[] = "語尾の「ー」は前の字で続ける";
inline constexpr char kSkipNRuleName[] = "「ん」で終わる語は使わない";

// One line under the input box that says why `check` refused the word and,
// when rules that are off would take it, names them:
// 「ア」は使えない文字です（ルール「カタカナとひらがなを区別しない」で使えます）.
QString RefusalText(const WordCheck& check);

// The status line after a read: how many words the search will link under
// `rules`, the lines that are no words, the words skip_n leaves out, one
// sentence naming the rules that are off and would change some words, and
// the lines that did not convert.
QString ReadSummaryText(const WordListContents& contents, const EndRules& rules);

// One sentence after a search on the words that rules which were off would
// have treated otherwise, stating only what the search did with them; empty
// when there are none.
QString SearchRulesNote(const RuleEffects& effects);

}  // namespace kototsuna
