// The rows that measure the engine against the goals set for its faster exhaustive search.
#pragma once

#include <string>

namespace kototsuna::bench {

struct TargetOptions {
  bool quick = false;
  int pairs = 5;                          // engine / depth-first pairs per list
  double cap_seconds = 60;                // per engine or depth-first run
  double tool_timeout_seconds = 60;       // refused-list rows
  double big_tool_timeout_seconds = 300;  // the 200-word row
  std::string search_tool;                // kototsuna-search
  std::string make_word_list;             // scripts/make-word-list
  std::string dictionary;                 // the SKK dictionary the script reads
};

// Prints the target tables; false when any keys differed.
bool RunTargetRows(const TargetOptions& options);

}  // namespace kototsuna::bench
