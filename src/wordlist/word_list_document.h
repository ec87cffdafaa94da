// The word list document: the words, their file, unsaved changes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "conditions/chain_conditions.h"
#include "kana/word_ends.h"
#include "wordlist/word_list_file.h"
#include "wordlist/word_marks.h"

namespace kototsuna {

// Everything the window shows of the user's list, without the window: the
// items (Shift-JIS bytes, in list order), the file they came from or went
// to, and whether they have changes no save, open or clear settled. The
// editor's rules are its operations, so they can be used and tested
// without widgets.
//
// The conditions on the chain go with the list: marks on its words and the
// first and last kana. They follow the words through deletes and the
// editor, and a new list (Load, Reset) starts without them.
//
// A view learns of changes to the items through an Observer, told before
// and after each change, as Qt's item models need to be.
class WordListDocument {
 public:
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void AboutToInsert(std::size_t row) = 0;
    virtual void Inserted() = 0;
    virtual void AboutToRemove(std::size_t row) = 0;
    virtual void Removed() = 0;
    virtual void AboutToReplace() = 0;
    virtual void Replaced() = 0;
    // The marks of some words changed; the items did not.
    virtual void MarksChanged() {}
  };

  enum class AddOutcome {
    kAdded,
    kInvalid,    // not a word the list may take (CheckWord under the rules)
    kDuplicate,  // the same bytes are listed already
  };

  void SetObserver(Observer* observer) { observer_ = observer; }

  const std::vector<std::string>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  const std::string& item(std::size_t row) const { return items_[row]; }

  // A typed word joins the list at its end when it is a word under `rules`
  // (CheckWord) and not listed yet; the list is then marked as changed.
  AddOutcome Add(const std::string& word, const EndRules& rules);
  bool Contains(const std::string& word) const;
  // Takes item `row` out to be edited and added again; marks the change.
  // Its marks are held for the next word added.
  std::string TakeForEdit(std::size_t row);
  // Deletes item `row` and its marks; marks the change.
  void Remove(std::size_t row);
  // The items read from `file_name` (empty: read without taking the file,
  // as the start-up list is); the list is then unchanged against its file.
  // `format` is how the file was written, so that a save writes it back so.
  // `file_notice` is what the read saw that a save over the file would lose
  // (ReadNotice): the list does not hold all the file held.
  void Load(std::vector<std::string> items, std::string file_name, WordListFormat format = {},
            std::string file_notice = {});
  // An empty list without a file and without changes.
  void Reset();

  // Conditions. Marks and kana are no change to the list: its file holds
  // the words alone.
  MarkSet MarksOf(std::size_t row) const { return marks_.Of(row); }
  // The rows carrying `mark`, in list order.
  std::vector<std::size_t> RowsMarked(WordMark mark) const { return marks_.RowsWith(mark); }
  void Mark(std::size_t row, WordMark mark);
  void ClearMarks(std::size_t row);
  // Kana as one Shift-JIS unit, nothing for no condition; checking them
  // (ConditionUnit) is the caller's, which knows the rules.
  void SetFirstKana(std::optional<std::string> kana) { first_kana_ = std::move(kana); }
  void SetLastKana(std::optional<std::string> kana) { last_kana_ = std::move(kana); }
  const std::optional<std::string>& first_kana() const { return first_kana_; }
  const std::optional<std::string>& last_kana() const { return last_kana_; }
  void ClearConditions();
  // Any condition, a mark held by a word out for editing included.
  bool has_conditions() const { return !Conditions().empty() || !held_marks_.empty(); }
  // The conditions for a search of items().
  ChainConditions Conditions() const;

  const std::string& file_name() const { return file_name_; }
  const WordListFormat& format() const { return format_; }
  // The user chose another encoding for the next saves.
  void SetFormat(WordListFormat format) { format_ = std::move(format); }
  bool modified() const { return modified_; }
  // Empty unless saving over the list's file would lose what the read left
  // out; then what the read saw, in a sentence or two.
  const std::string& file_notice() const { return file_notice_; }
  // The items are now held by `file_name`, and it holds nothing else.
  void MarkSaved(std::string file_name);
  // The file the list belongs to, changes or not (a file moved away).
  void SetFileName(std::string file_name) { file_name_ = std::move(file_name); }
  // The window title for this state ("コトツナ　- words.txt *").
  std::string Title() const;

 private:
  void ReplaceItems(std::vector<std::string> items);
  void NotifyMarks();

  std::vector<std::string> items_;
  std::string file_name_;
  WordListFormat format_;
  std::string file_notice_;
  bool modified_ = false;
  WordMarks marks_;
  // The marks of the word last taken out for editing, for it to take back.
  MarkSet held_marks_;
  std::optional<std::string> first_kana_;
  std::optional<std::string> last_kana_;
  Observer* observer_ = nullptr;
};

}  // namespace kototsuna
