// PHASE1: the numbered word table and the text of word numbers.
#include "engine/word_table.h"

#include <algorithm>

#include "kana/sound_folding.h"

namespace kototsuna {

std::string TwoDigit(int n) {
  std::string text = std::to_string(n);
  // Built in place rather than as "0" + text, which g++ 12 at -O3 warns
  // about wrongly (-Wrestrict).
  if (n >= 0 && n < 10) text.insert(text.begin(), '0');
  return text;
}

int SlotWidth(std::size_t word_count) { return word_count <= 100 ? 2 : 4; }

std::string SlotText(int n, int width) {
  if (width == 2) return TwoDigit(n);
  std::string text = std::to_string(n);
  if (text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  }
  return text;
}

void AppendKey(const int* words, int length, int width, std::string& out) {
  char digits[8];
  for (int j = 0; j < length; ++j) {
    int n = words[j];
    for (int d = width - 1; d >= 0; --d) {
      digits[d] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
  }
}

WordTable::WordTable(const std::vector<std::string>& items, bool fold) : slot_width_(SlotWidth(items.size())) {
  // Byte-wise ends, whatever the character boundaries; an item shorter
  // than two bytes keeps what it has (and later forms no pair).
  auto unit_of = [](const std::string& item) { return std::min<std::size_t>(2, item.size()); };
  std::vector<std::string> folded_ends;  // head, tail per item; short strings, kept inline
  if (fold) {
    folded_ends.reserve(2 * items.size());
    for (const std::string& item : items) {
      const std::size_t unit = unit_of(item);
      folded_ends.push_back(FoldKana(std::string_view(item).substr(0, unit)));
      folded_ends.push_back(FoldKana(std::string_view(item).substr(item.size() - unit)));
    }
  }
  for (const std::string& item : items) text_bytes_ += item.size();
  for (const std::string& end : folded_ends) text_bytes_ += end.size();
  text_ = std::make_unique<char[]>(text_bytes_);
  char* at = text_.get();
  auto keep = [&at](std::string_view text) {
    const std::string_view kept(at, text.size());
    at = std::copy(text.begin(), text.end(), at);
    return kept;
  };
  records_.reserve(items.size());
  for (std::size_t n = 0; n < items.size(); ++n) {
    const std::string_view word = keep(items[n]);
    const std::size_t unit = unit_of(items[n]);
    records_.push_back(WordRecord{word, word.substr(0, unit), word.substr(word.size() - unit)});
  }
  if (fold) {
    for (std::size_t n = 0; n < items.size(); ++n) {
      records_[n].head = keep(folded_ends[2 * n]);
      records_[n].tail = keep(folded_ends[2 * n + 1]);
    }
  }
}

std::string WordTable::TangoLine(std::size_t n) const {
  const WordRecord& record = records_[n];
  const std::string number = std::to_string(n);
  std::string line(TangoLineLength(n), ' ');
  auto at = std::copy(number.begin(), number.end(), line.begin());
  at = std::copy(record.word.begin(), record.word.end(), at + 1);
  at = std::copy(record.head.begin(), record.head.end(), at + 1);
  std::copy(record.tail.begin(), record.tail.end(), at);
  return line;
}

std::size_t WordTable::TangoLineLength(std::size_t n) const {
  const WordRecord& record = records_[n];
  std::size_t digits = 1;
  for (std::size_t rest = n; rest >= 10; rest /= 10) ++digits;
  return digits + 1 + record.word.size() + 1 + record.head.size() + record.tail.size();
}

std::size_t WordTable::HeldBytes() const { return records_.capacity() * sizeof(WordRecord) + text_bytes_; }

}  // namespace kototsuna
