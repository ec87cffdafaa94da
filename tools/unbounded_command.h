// kototsuna-search --unbounded: the longest chain with no length limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "condition_args.h"
#include "kana/word_ends.h"

namespace kototsuna {

struct UnboundedArgs {
  std::string path;
  EndRules rules;
  bool count = false;
  bool keys = false;
  double time_limit_seconds = 0;  // 0: none
  bool utf8 = false;              // the result line in UTF-8, not Shift-JIS
  // The most resident memory the run may add to what the program held at
  // its start; none: the environment's or the machine's budget.
  std::optional<std::size_t> memory_budget;
  ConditionArgs conditions;
};

// Solves the list in `args.path` with the unbounded solver and writes the
// outcome: the chain on standard output (or its item numbers and count with
// keys), progress and the outcome text on standard error. Returns the exit
// status: 0 when everything asked for is proven, 3 when a stop (Ctrl-C),
// the time limit or the memory budget cut it short, 1 on failure (a budget
// too small to set the search up included, a condition's word not in the
// list, and conditions that no chain meets).
int RunUnboundedCommand(const UnboundedArgs& args);

}  // namespace kototsuna
