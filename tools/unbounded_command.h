// kototsuna-search --unbounded: the longest chain with no length limit.
#pragma once

#include <string>

#include "kana/word_ends.h"

namespace kototsuna {

struct UnboundedArgs {
  std::string path;
  EndRules rules;
  bool count = false;
  bool keys = false;
  double time_limit_seconds = 0;  // 0: none
  bool utf8 = false;              // the result line in UTF-8, not Shift-JIS
};

// Solves the list in `args.path` with the unbounded solver and writes the
// outcome: the chain on standard output (or its item numbers and count with
// keys), progress and the outcome text on standard error. Returns the exit
// status: 0 when everything asked for is proven, 3 when a stop (Ctrl-C) or
// the time limit cut it short, 1 on failure.
int RunUnboundedCommand(const UnboundedArgs& args);

}  // namespace kototsuna
