// The result lines of a run, rendered from the compact chains when read.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/chain_set.h"
#include "engine/word_table.h"

namespace kototsuna {

// The longest chains of a run as result lines: each chain's words joined by
// "→" (81 A8). No line is held as text; a line is made when it is drawn or
// written, from the run's word table and the chains growth handed over, so
// millions of lines cost a few bytes each. Copies share what they read and
// are cheap; the contents never change.
//
// The result may instead be one line given whole (the unbounded search's
// chain, far longer than a chain set holds); it has no key.
class ChainLines {
 public:
  ChainLines() = default;
  ChainLines(std::shared_ptr<const WordTable> table, std::shared_ptr<const ChainSet> chains);
  static ChainLines OneLine(std::string line);

  std::size_t size() const { return chains_ ? chains_->size() : (one_line_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  bool is_one_line() const { return one_line_ != nullptr; }
  // Words per line; 0 when empty or for a line given whole.
  int chain_length() const { return chains_ ? chains_->length() : 0; }
  // The most bytes a line can take: chain_length() of the longest word, or
  // the given line's bytes.
  std::size_t widest_line_bytes() const;

  // Line i, and the key of the chain behind it (its slot texts run together;
  // empty for a line given whole).
  std::string Line(std::size_t i) const;
  std::string Key(std::size_t i) const;

  // Hands every line over in order, until `take` returns false; returns
  // false when it did. The line's bytes are only valid during the call.
  // Much faster than Line(i) for each i in turn.
  bool ForEachLine(const std::function<bool(std::string_view line)>& take) const;
  // The same for the keys; a line given whole hands none.
  bool ForEachKey(const std::function<bool(std::string_view key)>& take) const;

  // Bytes held for the lines (the chains and the word table).
  std::size_t HeldBytes() const;

 private:
  void AppendLine(const int* words, std::string& out) const;

  std::shared_ptr<const WordTable> table_;
  std::shared_ptr<const ChainSet> chains_;
  std::shared_ptr<const std::string> one_line_;
};

}  // namespace kototsuna
