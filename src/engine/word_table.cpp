// PHASE1: the numbered word table and the text of word numbers.
#include "engine/word_table.h"

#include <algorithm>

namespace kototsuna {
namespace {

// After the ends of a word that a rule leaves out: a space and "×".
constexpr std::string_view kLeftOutMark = " \x81\x7E";

}  // namespace

// Pads only 0 to 9; 100 gives "100", so the text is two characters wide only up to 99.
std::string TwoDigit(int n) {
  std::string text = std::to_string(n);
  // Built in place rather than as "0" + text, which g++ 12 at -O3 warns
  // about wrongly (-Wrestrict).
  if (n >= 0 && n < 10) text.insert(text.begin(), '0');
  return text;
}

// Word numbers start at 0, so 100 items end at 99 and still fit two digits, while a 101st item is
// number 100.
int SlotWidth(std::size_t word_count) { return word_count <= 100 ? 2 : 4; }

// A number with more digits than `width` comes back whole, whereas AppendKey keeps only its last
// `width` digits.
std::string SlotText(int n, int width) {
  if (width == 2) return TwoDigit(n);
  std::string text = std::to_string(n);
  // The sizes are unsigned, so without this test a text longer than the slot would make the
  // subtraction wrap to a huge count.
  if (text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  }
  return text;
}

// Adds to what `out` already holds. `width` may be at most 8, the size of `digits`, and word
// numbers must not be negative.
void AppendKey(const int* words, int length, int width, std::string& out) {
  char digits[8];
  for (int j = 0; j < length; ++j) {
    int n = words[j];
    // Fills the slot from its last digit back: 107 at width 4 yields 7, 0, 1, 0 and so "0107".
    for (int d = width - 1; d >= 0; --d) {
      digits[d] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
  }
}

// Measures all the text first, allocates once, then copies, so the buffer never moves under the
// views the records take.
WordTable::WordTable(const std::vector<std::string>& items, const EndRules& rules,
                     const ChainConditions& conditions)
    : slot_width_(SlotWidth(items.size())) {
  // An end that is the item's own first or last bytes views the item; any
  // other (folded, taken from katakana, or before a final ー) is kept
  // after the items.
  std::vector<WordEnds> ends;
  ends.reserve(items.size());
  for (const std::string& item : items) {
    ends.push_back(EndsOf(item, rules));
    text_bytes_ += item.size();
  }
  auto is_prefix = [](std::string_view end, const std::string& item) { return item.compare(0, end.size(), end) == 0; };
  // The size test comes first because an end longer than the item would wrap the start position,
  // and compare throws when that lies past the item.
  auto is_suffix = [](std::string_view end, const std::string& item) {
    return end.size() <= item.size() && item.compare(item.size() - end.size(), end.size(), end) == 0;
  };
  // These tests must match the ones that fill the records below: an end copied there but not
  // counted here would overrun `text_`.
  for (std::size_t n = 0; n < items.size(); ++n) {
    if (!is_prefix(ends[n].head.view(), items[n])) text_bytes_ += ends[n].head.size();
    if (!is_suffix(ends[n].tail.view(), items[n])) text_bytes_ += ends[n].tail.size();
  }
  text_ = std::make_unique<char[]>(text_bytes_);
  char* at = text_.get();
  // Copies `text` to the cursor and moves the cursor past it; the view is taken before the move,
  // so it starts at the copy.
  auto keep = [&at](std::string_view text) {
    const std::string_view kept(at, text.size());
    at = std::copy(text.begin(), text.end(), at);
    return kept;
  };
  records_.reserve(items.size());
  for (std::size_t n = 0; n < items.size(); ++n) {
    const std::string_view word = keep(items[n]);
    records_.push_back(WordRecord{word, {}, {}, ends[n].use});
  }
  for (std::size_t n = 0; n < items.size(); ++n) {
    const std::string_view word = records_[n].word;
    const std::string_view head = ends[n].head.view();
    const std::string_view tail = ends[n].tail.view();
    records_[n].head = is_prefix(head, items[n]) ? word.substr(0, head.size()) : keep(head);
    records_[n].tail = is_suffix(tail, items[n]) ? word.substr(word.size() - tail.size()) : keep(tail);
  }
  // Comes last because the kana conditions are compared with the heads and tails just set.
  ApplyConditions(conditions, rules);
}

void WordTable::ApplyConditions(const ChainConditions& conditions, const EndRules& rules) {
  const std::size_t n = records_.size();
  auto in_range = [n](int item) { return item >= 0 && static_cast<std::size_t>(item) < n; };
  // Must run before the loop over the records, where `may_begin` reads `left_out`.
  for (const int item : conditions.excluded) {
    if (in_range(item)) records_[static_cast<std::size_t>(item)].left_out = true;
  }
  for (const int item : conditions.required) {
    if (in_range(item)) required_.push_back(item);
  }
  // Empty both when no kana is asked for and when ConditionUnit gives none; the loop below tells
  // these apart, and in the second case no word may begin a chain.
  const std::optional<EndUnit> first_unit =
      conditions.first_kana ? ConditionUnit(*conditions.first_kana, rules) : std::nullopt;
  const std::optional<EndUnit> last_unit =
      conditions.last_kana ? ConditionUnit(*conditions.last_kana, rules) : std::nullopt;
  for (std::size_t w = 0; w < n; ++w) {
    WordRecord& record = records_[w];
    const int item = static_cast<int>(w);
    record.may_begin = !record.left_out && (!conditions.first_item || *conditions.first_item == item) &&
                       (!conditions.first_kana || (first_unit && first_unit->view() == record.head));
    // `left_out` is not looked at here, so an excluded word can still have `may_end` set;
    // TakesPart is what keeps it out of pairs.
    record.may_end = (!conditions.last_item || *conditions.last_item == item) &&
                     (!conditions.last_kana || (last_unit && last_unit->view() == record.tail));
    beginners_ += record.may_begin ? 1 : 0;
  }
  if (conditions.first_item && in_range(*conditions.first_item)) {
    lone_word_ = static_cast<std::size_t>(*conditions.first_item);
  }
  // Looks at the required list as given, so a number past the list's end still counts here though
  // `required_` drops it.
  picks_chains_ = conditions.last_item || conditions.last_kana || !conditions.required.empty();
}

std::string WordTable::TangoLine(std::size_t n) const {
  const WordRecord& record = records_[n];
  const std::string number = std::to_string(n);
  // Starts as all spaces at the exact final length; each `at + 1` below steps over one, which
  // stays as the separator.
  std::string line(TangoLineLength(n), ' ');
  auto at = std::copy(number.begin(), number.end(), line.begin());
  at = std::copy(record.word.begin(), record.word.end(), at + 1);
  at = std::copy(record.head.begin(), record.head.end(), at + 1);
  at = std::copy(record.tail.begin(), record.tail.end(), at);
  if (record.use == EndUse::kEndsInN) std::copy(kLeftOutMark.begin(), kLeftOutMark.end(), at);
  return line;
}

// Must agree with what TangoLine writes, since that line is sized by it. "7 さかな さな" takes 1 + 1 +
// 6 + 1 + 2 + 2 = 13 bytes.
std::size_t WordTable::TangoLineLength(std::size_t n) const {
  const WordRecord& record = records_[n];
  std::size_t digits = 1;
  // Counts digits by division: 120, 12, 1 gives 3, and 0 gives 1.
  for (std::size_t rest = n; rest >= 10; rest /= 10) ++digits;
  const std::size_t mark = record.use == EndUse::kEndsInN ? kLeftOutMark.size() : 0;
  return digits + 1 + record.word.size() + 1 + record.head.size() + record.tail.size() + mark;
}

std::size_t WordTable::HeldBytes() const {
  return records_.capacity() * sizeof(WordRecord) + text_bytes_ + required_.capacity() * sizeof(int);
}

}  // namespace kototsuna
