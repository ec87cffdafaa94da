// A deliberately literal search, used only to check the engine.
//
// It follows the chain growth word for word: keys held as text, every pair
// tried against every chain, no index and no shortcut. It is slow on purpose;
// its value is that it is obviously right.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conditions/chain_conditions.h"

namespace kototsuna::literal {

enum class Ending { kNoPair, kExhausted, kFullLength, kStopped, kGaveUp };

struct Options {
  // The end rules (see kana/word_ends.h), each off unless set.
  bool fold = false;
  bool katakana = false;
  bool long_vowel = false;
  bool skip_n = false;
  // Asked before every examined combination with the phase being run (2 to
  // 24); returning true requests a stop. Empty: never stop.
  std::function<bool(int phase)> stop;
  // Gives up (Ending::kGaveUp) after this many examined combinations, so a
  // benchmark can cap the time it spends; 0 means no cap. A run that gives up
  // hands over no keys and skips the output stage: it has no outcome.
  std::uint64_t max_combinations = 0;
  // The elapsed text the summary shows.
  std::string elapsed_text = "0:00:00";
  // Keep every chain list in Trace::lists (tests look at lists that are not
  // handed over, such as the pair list).
  bool keep_lists = false;
  // Conditions on the chain, read as they are worded (PlainMeets). Those
  // that a chain's beginning decides (the first word or kana, the words
  // left out) shape growth: only chains that meet them are grown, and the
  // phase labels count those, PHASE2 the words that may begin a chain. The
  // others (the last word or kana, the required words) pick the handed-over
  // chains: every chain of the longest length at which some grown chain
  // meets them, in key order. When none meets them, the outcome says
  // "条件を満たすしりとりは見つかりませんでした".
  ChainConditions conditions;
};

struct Trace {
  std::vector<std::string> tango_lines;             // debug list lines, Shift-JIS
  std::vector<std::pair<int, std::string>> phases;  // gauge position and phase label (UTF-8), in order
  Ending ending = Ending::kNoPair;
  int longest_length = 0;
  std::vector<std::string> keys;          // keys handed to the output stage, in order
  std::vector<std::string> result_lines;  // Shift-JIS
  bool show_in_memo = false;              // fewer than 1000 result lines
  std::string outcome_text;               // outcome label (UTF-8)
  std::uint64_t examined_combinations = 0;
  std::vector<std::uint64_t> chains_per_length;  // [k] = keys in list k, for k = 0..24
  std::vector<std::vector<std::string>> lists;   // [k] = list k, only with Options::keep_lists
};

// Runs PHASE1 to the output stage on `items` (at least 2 and at most 9999;
// lists of more than 100 items use four-digit slots).
Trace LiteralSearch(const std::vector<std::string>& items, const Options& options);

}  // namespace kototsuna::literal
