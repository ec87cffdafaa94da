// The search's numbered copy of the word list (PHASE1) and word-number text.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conditions/chain_conditions.h"
#include "kana/word_ends.h"

namespace kototsuna {

// The search's record of one list item. ("Tango" in older names, such as
// TangoLine and the window's LB_Tango, means word.) It views text that its
// table holds, and is valid as long as the table is.
struct WordRecord {
  std::string_view word;  // the list item, byte for byte, never folded
  std::string_view head;  // its first kana unit under the run's end rules
  std::string_view tail;  // its last kana unit under the run's end rules
  EndUse use = EndUse::kLinks;
  bool left_out = false;   // a condition leaves it out of every chain
  bool may_begin = true;   // the conditions a chain's beginning decides let it begin one
  bool may_end = true;     // the last word or kana of the conditions let it end one
};

// The two-digit text of a word number from 0 to 99: 0 gives "00", 9 "09",
// 10 "10".
std::string TwoDigit(int n);

// Appends the key of a chain of `length` words: each word number as a slot
// of `width` characters, zero-padded, run together ("00010203").
void AppendKey(const int* words, int length, int width, std::string& out);

// Characters per key slot for a list of `word_count` items: 2 up to 100
// items, 4 (word numbers 0000 to 9998) from 101 items on.
int SlotWidth(std::size_t word_count);

// The text of word number `n` in a slot of `width` characters, zero-padded;
// TwoDigit for width 2.
std::string SlotText(int n, int width);

// One run's word table: record n holds list item n. Items that EndsOf says
// do not link (shorter than two bytes, or left out by a rule) keep their
// record, number and table line but take part in no pair; so do the words
// the conditions leave out, so that keys still name list positions.
class WordTable {
 public:
  // Builds the table from the list items in order, each with its ends
  // under `rules` (EndsOf), and what `conditions` make of each. Positions
  // in `conditions` past the list's end name no record.
  WordTable(const std::vector<std::string>& items, const EndRules& rules, const ChainConditions& conditions = {});
  // The records view text_, which a copy would not carry along.
  WordTable(const WordTable&) = delete;
  WordTable& operator=(const WordTable&) = delete;

  std::size_t size() const { return records_.size(); }
  const WordRecord& operator[](std::size_t n) const { return records_[n]; }
  int slot_width() const { return slot_width_; }

  // True when record n forms pairs: two bytes or more, and not left out by
  // a rule.
  bool TakesPart(std::size_t n) const { return records_[n].use == EndUse::kLinks && !records_[n].left_out; }

  // Records that may begin a chain (PHASE2's label), the words that do
  // not link among them.
  std::size_t BeginnerCount() const { return beginners_; }
  // The first word of the conditions: it must be told from the words that
  // share its ends, or their chains would be counted as its own.
  std::optional<std::size_t> LoneWord() const { return lone_word_; }
  // Whether the conditions pick among the chains grown (a last word or
  // kana, required words), and the required words.
  bool PicksChains() const { return picks_chains_; }
  const std::vector<int>& Required() const { return required_; }
  // The debug list's line for record n, in Shift-JIS: the unpadded decimal
  // number, a space, the word, a space, then head and tail run together
  // ("7 さかな さな"). A word that a rule leaves out (EndUse::kEndsInN)
  // has " ×" after its ends. Made at its length in one piece, so that it
  // holds no more than its text.
  std::string TangoLine(std::size_t n) const;
  // The length of TangoLine(n), in bytes, without making it.
  std::size_t TangoLineLength(std::size_t n) const;

  // Bytes the table holds, for the run's memory budget.
  std::size_t HeldBytes() const;

 private:
  // Marks what `conditions` make of each record, read under `rules`.
  void ApplyConditions(const ChainConditions& conditions, const EndRules& rules);

  // Every item, then the ends that differ from the item's own bytes, run
  // together: one allocation rather than a string or three per word, which
  // would weigh on a small list's whole search. Ends that are the item's
  // bytes view the item.
  std::unique_ptr<char[]> text_;
  std::size_t text_bytes_ = 0;
  std::vector<WordRecord> records_;
  int slot_width_;
  std::size_t beginners_ = 0;
  std::optional<std::size_t> lone_word_;
  bool picks_chains_ = false;
  std::vector<int> required_;
};

}  // namespace kototsuna
