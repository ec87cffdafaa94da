// Marks on rows of the word list, kept right as rows go.
#include "wordlist/word_marks.h"

#include <algorithm>

namespace kototsuna {
namespace {

// Keeps the marked rows as a list sorted by row, so lookups are binary searches and an unmarked
// row simply has no entry. Mark and Restore settle which marks may stand together or on one row
// only, then hand the result to Set, which inserts, overwrites or erases the entry. RowRemoved
// renumbers the entries directly, and AddTo copies them out as search conditions.
bool IsEnd(WordMark mark) { return mark == WordMark::kFirst || mark == WordMark::kLast; }

bool BeforeRow(const std::pair<std::size_t, MarkSet>& entry, std::size_t row) { return entry.first < row; }

}  // namespace

std::vector<std::pair<std::size_t, MarkSet>>::iterator WordMarks::Find(std::size_t row) {
  return std::lower_bound(rows_.begin(), rows_.end(), row, BeforeRow);
}

MarkSet WordMarks::Of(std::size_t row) const {
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), row, BeforeRow);
  return at != rows_.end() && at->first == row ? at->second : MarkSet();
}

void WordMarks::Set(std::size_t row, MarkSet marks) {
  const auto at = Find(row);
  const bool found = at != rows_.end() && at->first == row;
  // An empty set is never stored, so empty() is true exactly when no row is marked.
  if (marks.empty()) {
    if (found) rows_.erase(at);
  } else if (found) {
    at->second = marks;
  } else {
    // Find gave the first entry not before `row`, so inserting there keeps the order.
    rows_.insert(at, {row, marks});
  }
}

void WordMarks::Mark(std::size_t row, WordMark mark) {
  if (IsEnd(mark)) {
    // RowsWith returns its own vector, so Set may erase entries from rows_ during this loop.
    for (const std::size_t other : RowsWith(mark)) {
      MarkSet others = Of(other);
      others.remove(mark);
      Set(other, others);
    }
  }
  MarkSet marks = Of(row);
  if (mark == WordMark::kExcluded) {
    marks = MarkSet();
  } else {
    marks.remove(WordMark::kExcluded);
  }
  marks.add(mark);
  Set(row, marks);
}

void WordMarks::Restore(std::size_t row, MarkSet marks) {
  for (const WordMark mark : {WordMark::kFirst, WordMark::kLast}) {
    if (marks.has(mark) && !RowsWith(mark).empty()) marks.remove(mark);
  }
  Set(row, marks);
}

void WordMarks::Clear(std::size_t row) { Set(row, MarkSet()); }

void WordMarks::RowRemoved(std::size_t row) {
  auto at = Find(row);
  if (at != rows_.end() && at->first == row) at = rows_.erase(at);
  // Lowering each later row by one keeps the rows sorted and distinct: removing row 3 from 1, 3, 7
  // leaves 1, 6.
  for (; at != rows_.end(); ++at) --at->first;
}

std::vector<std::size_t> WordMarks::RowsWith(WordMark mark) const {
  std::vector<std::size_t> rows;
  for (const auto& [row, marks] : rows_) {
    if (marks.has(mark)) rows.push_back(row);
  }
  return rows;
}

void WordMarks::AddTo(ChainConditions& conditions) const {
  for (const auto& [row, marks] : rows_) {
    const int item = static_cast<int>(row);
    if (marks.has(WordMark::kFirst)) conditions.first_item = item;
    if (marks.has(WordMark::kLast)) conditions.last_item = item;
    if (marks.has(WordMark::kExcluded)) conditions.excluded.push_back(item);
    if (marks.has(WordMark::kRequired)) conditions.required.push_back(item);
  }
}

}  // namespace kototsuna
