// The last search's result lines, beside the word list they came from.
#pragma once

#include <utility>

#include "engine/chain_lines.h"

namespace kototsuna {

// What 結果表示 and 保存 show and write: the result lines of the last
// exhaustive or unbounded search, empty before one and after a run that
// found none. Released with the window, so that a close hands back their
// memory before the program ends.
class SearchResults {
 public:
  const ChainLines& lines() const { return lines_; }
  void Set(ChainLines lines) { lines_ = std::move(lines); }
  void Release() {
    lines_ = ChainLines();
    released_ = true;
  }
  bool released() const { return released_; }

 private:
  ChainLines lines_;
  bool released_ = false;
};

}  // namespace kototsuna
