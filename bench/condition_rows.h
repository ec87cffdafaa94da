// The rows that measure the searches under conditions on the chain against the same searches without.
#pragma once

#include <string>

namespace kototsuna::bench {

struct ConditionRowOptions {
  int pairs = 7;            // alternating pairs per row
  std::string search_tool;  // kototsuna-search
  double tool_timeout_seconds = 120;
};

// Prints the exhaustive search with a first word against the same search
// without, on real 120- to 150-word samples, and the unbounded search with
// a first word and the last kana ん against the same without, as whole
// processes, on every pure-hiragana reading and every katakana loanword.
// False when a conditioned chain failed its conditions.
bool RunConditionRows(const ConditionRowOptions& options);

}  // namespace kototsuna::bench
