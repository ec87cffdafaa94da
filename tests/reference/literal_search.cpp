// The literal search: chain keys as text, every pair tried against every chain.
#include "reference/literal_search.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "reference/literal_chains.h"
#include "reference/literal_ends.h"

namespace kototsuna::literal {
namespace {

constexpr int kLastPhase = 24;
constexpr std::size_t kMemoLimit = 1000;
constexpr char kArrow[] = "\x81\xA8";     // "→" in Shift-JIS
constexpr char kLeftOut[] = " \x81\x7E";  // " ×" in Shift-JIS

struct Record {
  std::string word;
  std::string head;
  std::string tail;
  bool links = false;
  bool may_begin = true;  // under the conditions a chain's beginning decides
  bool left_out = false;
};

// "PHASE" and the number, padded on the right to eight characters.
std::string Label(int phase) {
  std::string label = "PHASE" + std::to_string(phase);
  while (label.size() < 8) label += ' ';
  return label;
}

std::string CountLabel(int phase, std::size_t count) { return Label(phase) + std::to_string(count) + "通り検索中"; }

// A word number as a zero-padded slot of `width` digits: 7 gives "07" or "0007".
std::string Slot(std::size_t n, int width) {
  std::string text = std::to_string(n);
  while (static_cast<int>(text.size()) < width) text.insert(text.begin(), '0');
  return text;
}

// The chain growth, phase by phase, with the lists kept as text. A key is the
// slots of its words written together: with two-digit slots the chain of
// words 5, 17, 0 is "051700", its slot 1 the characters 2 and 3 ("17").
class Growth {
 public:
  Growth(const std::vector<Record>& table, int width, const Options& options, Trace& trace)
      : table_(table), width_(width), options_(options), trace_(trace), lists_(kLastPhase + 1) {}

  // Runs phases 2 to 24 and leaves the handed-over keys in the trace.
  Ending Run() {
    const std::size_t n = table_.size();
    std::size_t beginners = 0;
    for (const Record& record : table_) beginners += record.may_begin ? 1 : 0;
    trace_.phases.emplace_back(2, CountLabel(2, beginners));
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        if (MustEnd(2)) return ending_;
        if (!table_[a].links || !table_[b].links) continue;
        if (table_[a].left_out || table_[b].left_out) continue;
        if (table_[a].tail == table_[b].head && Slot(a, width_) != Slot(b, width_)) {
          // Every pair extends chains; only those that may begin one are
          // chains of two.
          pairs_.push_back(Slot(a, width_) + Slot(b, width_));
          if (table_[a].may_begin) lists_[2].push_back(pairs_.back());
        }
      }
    }
    if (lists_[2].empty()) return Ending::kNoPair;

    for (int k = 3; k <= kLastPhase; ++k) {
      const std::vector<std::string>& shorter = lists_[k - 1];
      const std::vector<std::string>& pairs = pairs_;
      trace_.phases.emplace_back(k, CountLabel(k, shorter.size()));
      for (std::size_t c = 0; c < shorter.size(); ++c) {
        const std::string& chain = shorter[c];
        for (std::size_t p = 0; p < pairs.size(); ++p) {
          if (MustEnd(k)) return ending_;
          const std::string& pair = pairs[p];
          if (SlotAt(pair, 0) != SlotAt(chain, k - 2)) continue;
          const std::string added = SlotAt(pair, 1);
          bool repeats = false;
          for (int j = 0; j <= k - 2; ++j) {
            if (added == SlotAt(chain, j)) {
              repeats = true;
              break;
            }
          }
          if (repeats) continue;
          lists_[k].push_back(chain + added);
        }
      }
      if (lists_[k].empty()) {
        trace_.keys = lists_[k - 1];
        trace_.longest_length = k - 1;
        return Ending::kExhausted;
      }
    }
    trace_.keys = lists_[kLastPhase];
    trace_.longest_length = kLastPhase;
    return Ending::kFullLength;
  }

  std::vector<std::vector<std::string>>& lists() { return lists_; }

 private:
  std::string SlotAt(const std::string& key, int j) const { return key.substr(j * width_, width_); }

  // One examined combination: counted, capped, then the stop question.
  bool MustEnd(int phase) {
    ++trace_.examined_combinations;
    if (options_.max_combinations != 0 && trace_.examined_combinations > options_.max_combinations) {
      ending_ = Ending::kGaveUp;
      return true;
    }
    if (options_.stop && options_.stop(phase)) {
      ending_ = Ending::kStopped;
      return true;
    }
    return false;
  }

  const std::vector<Record>& table_;
  const int width_;
  const Options& options_;
  Trace& trace_;
  std::vector<std::vector<std::string>> lists_;
  std::vector<std::string> pairs_;
  Ending ending_ = Ending::kNoPair;
};

}  // namespace

Trace LiteralSearch(const std::vector<std::string>& items, const Options& options) {
  Trace trace;
  const int width = items.size() <= 100 ? 2 : 4;

  // PHASE1: the word table and its debug lines.
  trace.phases.emplace_back(1, "PHASE1  ");
  const EndRules rules{
      .fold = options.fold, .katakana = options.katakana, .long_vowel = options.long_vowel, .skip_n = options.skip_n};
  std::vector<Record> table(items.size());
  const ChainConditions& conditions = options.conditions;
  for (std::size_t n = 0; n < items.size(); ++n) {
    Record& record = table[n];
    record.word = items[n];
    const PlainEnds ends = PlainEndsOf(record.word, rules);
    record.head = ends.head;
    record.tail = ends.tail;
    record.links = ends.links;
    const int item = static_cast<int>(n);
    record.left_out = std::find(conditions.excluded.begin(), conditions.excluded.end(), item) !=
                      conditions.excluded.end();
    record.may_begin = !record.left_out && (!conditions.first_item || *conditions.first_item == item) &&
                       (!conditions.first_kana || ends.head == PlainUnit(*conditions.first_kana, rules));
    trace.tango_lines.push_back(std::to_string(n) + " " + record.word + " " + record.head + record.tail +
                                (ends.ends_in_n ? kLeftOut : ""));
  }

  Growth growth(table, width, options, trace);
  trace.ending = growth.Run();
  for (int k = 0; k <= kLastPhase; ++k) trace.chains_per_length.push_back(growth.lists()[k].size());
  const bool conditioned = !conditions.empty();
  if (conditioned && (trace.ending == Ending::kExhausted || trace.ending == Ending::kFullLength)) {
    // The longest length at which a grown chain meets the rest.
    const int grown = trace.longest_length;
    trace.keys.clear();
    trace.longest_length = 0;
    for (int k = grown; k >= 2 && trace.keys.empty(); --k) {
      for (const std::string& key : growth.lists()[k]) {
        std::vector<int> chain;
        for (std::size_t at = 0; at + width <= key.size(); at += width) {
          chain.push_back(std::stoi(key.substr(at, width)));
        }
        if (PlainMeets(items, rules, conditions, chain)) trace.keys.push_back(key);
      }
      if (!trace.keys.empty()) trace.longest_length = k;
    }
  }
  if (options.keep_lists) trace.lists = std::move(growth.lists());
  if (trace.ending == Ending::kGaveUp) return trace;

  // The output stage: each key back into words, then the outcome.
  trace.phases.emplace_back(25, "結果出力中");
  for (const std::string& key : trace.keys) {
    std::string line;
    for (std::size_t at = 0; at + width <= key.size(); at += width) {
      const int number = std::stoi(key.substr(at, width));
      line += table[number].word;
      line += kArrow;
    }
    if (!line.empty()) line.resize(line.size() - 2);
    trace.result_lines.push_back(line);
  }
  trace.phases.emplace_back(26, "結果出力中");
  trace.show_in_memo = trace.result_lines.size() < kMemoLimit;
  trace.outcome_text = "最長" + std::to_string(trace.longest_length) + "連続の組合せが" +
                       std::to_string(trace.result_lines.size()) + "パターン見つかりました （" + options.elapsed_text +
                       "）";
  if (trace.keys.empty()) trace.outcome_text = "しりとりになる組み合わせが見つかりませんでした";
  if (trace.keys.empty() && conditioned) trace.outcome_text = "条件を満たすしりとりは見つかりませんでした";
  if (trace.ending == Ending::kStopped) trace.outcome_text = "検索を中止しました";
  return trace;
}

}  // namespace kototsuna::literal
