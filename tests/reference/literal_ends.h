// A word's ends under the end rules, read plainly from the rules' wording,
// for the checks of the engine and the solver. It shares nothing with the
// program's own reading but the folding table and the code page converter,
// so a slip in one shows up as a disagreement with the other.
#pragma once

#include <string>

#include "kana/word_ends.h"

namespace kototsuna::literal {

struct PlainEnds {
  std::string head;  // the first two bytes (fewer for a shorter item), read
  std::string tail;  // the last unit that counts; empty when none is left
  bool has_tail = true;
  bool ends_in_n = false;  // left out under skip_n
  bool links = true;       // takes part in pairs at all
};

// One unit as the rules read it: a katakana as its hiragana under
// `katakana`, then folded under `fold`. Anything that is not one katakana
// character stays as it is.
std::string PlainUnit(const std::string& unit, const EndRules& rules);

// The ends of `word` (Shift-JIS bytes) under `rules`.
PlainEnds PlainEndsOf(const std::string& word, const EndRules& rules);

}  // namespace kototsuna::literal
