// Rendering result lines and keys from the chains.
#include "engine/chain_lines.h"

#include <algorithm>
#include <vector>

#include "engine/search_limits.h"

namespace kototsuna {
namespace {

constexpr std::string_view kArrow = "\x81\xA8";  // "→" in Shift-JIS

}  // namespace

ChainLines::ChainLines(std::shared_ptr<const WordTable> table, std::shared_ptr<const ChainSet> chains)
    : table_(std::move(table)), chains_(std::move(chains)) {}

// Leaves table_ and chains_ null, so size() is 1 through one_line_ while chain_length() stays 0.
ChainLines ChainLines::OneLine(std::string line) {
  ChainLines lines;
  lines.one_line_ = std::make_shared<const std::string>(std::move(line));
  return lines;
}

// An upper bound, not a measured line: the widest word of the whole table is taken for every
// position, even if no chain uses it. Three words of at most 6 bytes with two 2-byte arrows give 3
// * 6 + 2 * 2 = 22.
std::size_t ChainLines::widest_line_bytes() const {
  if (one_line_) return one_line_->size();
  const int length = chain_length();
  // With length 0 the cast of length - 1 would wrap to a huge size_t, and table_ may be null.
  if (length == 0) return 0;
  std::size_t widest = 0;
  for (std::size_t n = 0; n < table_->size(); ++n) widest = std::max(widest, (*table_)[n].word.size());
  return static_cast<std::size_t>(length) * widest + static_cast<std::size_t>(length - 1) * kArrow.size();
}

void ChainLines::AppendLine(const int* words, std::string& out) const {
  const int length = chains_->length();
  for (int j = 0; j < length; ++j) {
    if (j > 0) out += kArrow;
    out += (*table_)[static_cast<std::size_t>(words[j])].word;
  }
}

std::string ChainLines::Line(std::size_t i) const {
  if (one_line_) return *one_line_;
  // WordsOf writes length() numbers, so the buffer has room for the longest chain; i must be below
  // size().
  int words[kMaxChainLength];
  chains_->WordsOf(i, words);
  std::string line;
  AppendLine(words, line);
  return line;
}

std::string ChainLines::Key(std::size_t i) const { return one_line_ ? std::string() : chains_->Key(i); }

// Chains come in list order, so neighbours mostly share a long start: each
// line and key is remade from the first word that differs from the last
// chain's, not from scratch.

bool ChainLines::ForEachLine(const std::function<bool(std::string_view line)>& take) const {
  if (one_line_) return take(*one_line_);
  if (empty()) return true;
  const int length = chains_->length();
  std::string line;
  // No word number is -1, so the first chain matches nothing and is rendered from its first word.
  std::vector<int> previous(static_cast<std::size_t>(length), -1);
  std::vector<std::size_t> starts(static_cast<std::size_t>(length), 0);  // of each word in `line`
  return chains_->ForEachChainWhile([&](const int* words) {
    int first = 0;
    while (first < length && words[first] == previous[static_cast<std::size_t>(first)]) ++first;
    if (first == length) first = length - 1;  // never happens for distinct chains; keeps the line whole
    // Cuts back to the shared start. With 4-byte words, chain 0 1 3 after 0 1 2 finds starts 0, 4,
    // 10 and first 2: 10 bytes stay, and only an arrow and word 3 are added.
    line.resize(starts[static_cast<std::size_t>(first)]);
    for (int j = first; j < length; ++j) {
      // Taken before the arrow goes in, so a later cut here removes the arrow along with the word.
      starts[static_cast<std::size_t>(j)] = line.size();
      previous[static_cast<std::size_t>(j)] = words[j];
      if (j > 0) line += kArrow;
      line += (*table_)[static_cast<std::size_t>(words[j])].word;
    }
    return take(line);
  });
}

bool ChainLines::ForEachKey(const std::function<bool(std::string_view key)>& take) const {
  if (empty() || one_line_) return true;
  const int length = chains_->length();
  const int width = table_->slot_width();
  std::string key;
  std::vector<int> previous(static_cast<std::size_t>(length), -1);
  return chains_->ForEachChainWhile([&](const int* words) {
    int first = 0;
    while (first < length && words[first] == previous[static_cast<std::size_t>(first)]) ++first;
    if (first == length) first = length - 1;
    // Each word takes width bytes of the key, so no table of starts is needed: width 4 and first 2
    // keep 8 bytes.
    key.resize(static_cast<std::size_t>(first * width));
    AppendKey(words + first, length - first, width, key);
    std::copy(words + first, words + length, previous.begin() + first);
    return take(key);
  });
}

// Copies share these objects, so each copy reports the full amount.
std::size_t ChainLines::HeldBytes() const {
  return (chains_ ? chains_->HeldBytes() : 0) + (table_ ? table_->HeldBytes() : 0) +
         (one_line_ ? one_line_->capacity() : 0);
}

}  // namespace kototsuna
