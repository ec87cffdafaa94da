// The word list document's operations.
#include "wordlist/word_list_document.h"

#include <algorithm>

#include "kana/word_validation.h"
#include "wordlist/document_state.h"

namespace kototsuna {

// Keeps the items and the per-row marks in step while words are added, removed, taken out for
// editing or replaced. Each change to the items sits between a pair of observer calls, skipped
// when no observer is set. TakeForEdit parks a word's marks in held_marks_, and the next Add that
// succeeds puts them on its new last row. Items are indexed unchecked, so a row passed in must be
// below size().
WordListDocument::AddOutcome WordListDocument::Add(const std::string& word, const EndRules& rules) {
  if (!CheckWord(word, rules).ok()) return AddOutcome::kInvalid;
  if (Contains(word)) return AddOutcome::kDuplicate;
  // Room first: running out of memory here leaves the list as it was,
  // whereas once the views are told of the new row it must come.
  if (items_.size() == items_.capacity()) items_.reserve(items_.size() * 2 + 1);
  // Copying can throw too, so it happens before AboutToInsert; push_back then only moves into
  // reserved room.
  std::string copy = word;
  if (observer_) observer_->AboutToInsert(items_.size());
  items_.push_back(std::move(copy));
  if (observer_) observer_->Inserted();
  modified_ = true;
  // A refused word returned earlier, so the held marks still wait for the next try.
  if (!held_marks_.empty()) {
    marks_.Restore(items_.size() - 1, held_marks_);
    held_marks_ = MarkSet();
    NotifyMarks();
  }
  return AddOutcome::kAdded;
}

bool WordListDocument::Contains(const std::string& word) const {
  return std::find(items_.begin(), items_.end(), word) != items_.end();
}

std::string WordListDocument::TakeForEdit(std::size_t row) {
  std::string word = items_[row];
  // Read before Remove, which drops the row's marks and shifts later rows.
  const MarkSet marks = marks_.Of(row);
  Remove(row);
  held_marks_ = marks;
  return word;
}

void WordListDocument::Remove(std::size_t row) {
  if (observer_) observer_->AboutToRemove(row);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(row));
  // Updated before Removed(), so a view that reads marks there finds them matching the new rows.
  marks_.RowRemoved(row);
  if (observer_) observer_->Removed();
  modified_ = true;
}

void WordListDocument::Load(std::vector<std::string> items, std::string file_name, WordListFormat format,
                            std::string file_notice) {
  // Goes first, while the old rows still stand, so the old marks never apply to new items.
  ClearConditions();
  ReplaceItems(std::move(items));
  file_name_ = std::move(file_name);
  format_ = std::move(format);
  file_notice_ = std::move(file_notice);
  modified_ = false;
}

void WordListDocument::Reset() { Load({}, {}); }

void WordListDocument::MarkSaved(std::string file_name) {
  file_name_ = std::move(file_name);
  file_notice_.clear();
  modified_ = false;
}

void WordListDocument::Mark(std::size_t row, WordMark mark) {
  marks_.Mark(row, mark);
  NotifyMarks();
}

void WordListDocument::ClearMarks(std::size_t row) {
  marks_.Clear(row);
  NotifyMarks();
}

void WordListDocument::ClearConditions() {
  // A list read over a list without marks repaints nothing for them.
  const bool had_marks = !marks_.empty();
  marks_.ClearAll();
  // Otherwise a word taken from the old list would pass its marks to the next one added.
  held_marks_ = MarkSet();
  first_kana_.reset();
  last_kana_.reset();
  if (had_marks) NotifyMarks();
}

// Held marks are left out, as their word has no row now.
ChainConditions WordListDocument::Conditions() const {
  ChainConditions conditions;
  marks_.AddTo(conditions);
  conditions.first_kana = first_kana_;
  conditions.last_kana = last_kana_;
  return conditions;
}

void WordListDocument::NotifyMarks() {
  if (observer_) observer_->MarksChanged();
}

std::string WordListDocument::Title() const { return WindowTitle(file_name_, modified_); }

void WordListDocument::ReplaceItems(std::vector<std::string> items) {
  if (observer_) observer_->AboutToReplace();
  items_ = std::move(items);
  if (observer_) observer_->Replaced();
}

}  // namespace kototsuna
