// The conditions a user put on single words of the list: its first and last
// word, the words left out and the words required.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "conditions/chain_conditions.h"

namespace kototsuna {

enum class WordMark : std::uint8_t {
  kFirst = 1,
  kLast = 2,
  kExcluded = 4,
  kRequired = 8,
};

// The marks one word carries, as bits of WordMark.
class MarkSet {
 public:
  MarkSet() = default;
  explicit MarkSet(std::uint8_t bits) : bits_(bits) {}

  bool has(WordMark mark) const { return (bits_ & static_cast<std::uint8_t>(mark)) != 0; }
  bool empty() const { return bits_ == 0; }
  void add(WordMark mark) { bits_ |= static_cast<std::uint8_t>(mark); }
  void remove(WordMark mark) { bits_ &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(mark)); }
  bool operator==(const MarkSet&) const = default;

 private:
  std::uint8_t bits_ = 0;
};

// The marked rows of a list, kept apart from its items so that a list of
// a million words with two marks holds two entries. At most one row is
// first and one last: marking another moves the mark. A left-out word is
// nothing else, so leaving a word out takes its other marks and any other
// mark takes it back in.
class WordMarks {
 public:
  MarkSet Of(std::size_t row) const;
  void Mark(std::size_t row, WordMark mark);
  // Gives `row` the marks of `marks` that no other row holds (a first or
  // last mark moved elsewhere meanwhile stays there).
  void Restore(std::size_t row, MarkSet marks);
  void Clear(std::size_t row);
  // Row `row` left the list: its marks go, the rows after it move up.
  void RowRemoved(std::size_t row);
  void ClearAll() { rows_.clear(); }
  bool empty() const { return rows_.empty(); }

  // The rows carrying `mark`, in list order.
  std::vector<std::size_t> RowsWith(WordMark mark) const;
  // The marks as the searches take them.
  void AddTo(ChainConditions& conditions) const;

 private:
  std::vector<std::pair<std::size_t, MarkSet>>::iterator Find(std::size_t row);
  void Set(std::size_t row, MarkSet marks);

  // Sorted by row; no entry without a mark.
  std::vector<std::pair<std::size_t, MarkSet>> rows_;
};

}  // namespace kototsuna
