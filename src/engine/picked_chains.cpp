// Picking the grown chains that end as the conditions ask and hold the
// words they require.
#include "internal/picked_chains.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/search_limits.h"
#include "internal/chain_storage.h"
#include "internal/walk_candidates.h"

namespace kototsuna::chain_storage {
namespace {

// Chains of one length, word after word in one array: picked chains are
// few next to the chains they were picked from.
class FlatChains final : public ChainSet::Storage {
 public:
  FlatChains(std::size_t budget, int slot_width, int length)
      : meter_(budget), slot_width_(slot_width), length_(length) {}

  void Add(const int* words) {
    if (words_.size() + static_cast<std::size_t>(length_) > words_.capacity()) {
      const std::size_t capacity = std::max<std::size_t>(64, 2 * words_.capacity());
      meter_.Acquire((capacity - words_.capacity()) * sizeof(std::uint16_t));
      words_.reserve(capacity);
    }
    words_.insert(words_.end(), words, words + length_);
  }
  void Clear(int length) {
    words_.clear();
    length_ = length;
  }

  std::size_t size() const override { return length_ == 0 ? 0 : words_.size() / static_cast<std::size_t>(length_); }
  int length() const override { return length_; }
  int slot_width() const override { return slot_width_; }
  void WordsOf(std::size_t i, int* out) const override {
    std::copy_n(words_.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(length_)), length_, out);
  }
  bool ForEachChainWhile(const std::function<bool(const int* words)>& visit) const override {
    std::vector<int> chain(static_cast<std::size_t>(length_));
    for (std::size_t i = 0; i < size(); ++i) {
      WordsOf(i, chain.data());
      if (!visit(chain.data())) return false;
    }
    return true;
  }
  std::size_t HeldBytes() const override { return meter_.held(); }

 private:
  MemoryMeter meter_;
  int slot_width_;
  int length_;
  std::vector<std::uint16_t> words_;  // a list has fewer than 2^16 words (kMaxSearchWords)
};

// Asks the run's poll once per kEvery chains visited, as the output walks
// do (WalkStop): too seldom on small lists to ask it at all.
class PickPoll {
 public:
  explicit PickPoll(StopPoll& poll) : poll_(poll) {}
  // True when the run is to stop.
  bool Visited() {
    if (++visited_ < kEvery) return false;
    visited_ = 0;
    return poll_.CheckNow();
  }

 private:
  static constexpr std::uint32_t kEvery = 1024;
  StopPoll& poll_;
  std::uint32_t visited_ = 0;
};

// Whether the chain of `length` words ends and holds as the conditions ask.
bool Meets(const WordTable& table, const int* words, int length) {
  if (!table[static_cast<std::size_t>(words[length - 1])].may_end) return false;
  return std::all_of(table.Required().begin(), table.Required().end(),
                     [&](int item) { return std::find(words, words + length, item) != words + length; });
}

// Every grown chain shorter than `below` words, depth first in key order,
// keeping the deepest that meet the conditions.
class ShorterPick {
 public:
  ShorterPick(const WordTable& table, const WordClasses& classes, int below, PickPoll& poll, FlatChains& kept)
      : table_(table),
        classes_(classes),
        below_(below),
        poll_(poll),
        kept_(kept),
        taken_(table.size(), 0),
        candidates_(static_cast<std::size_t>(below) * table.size()) {}

  // False on a stop.
  bool Run() {
    for (std::size_t w = 0; w < table_.size(); ++w) {
      if (!table_.TakesPart(w) || !table_[w].may_begin) continue;
      if (!Enter(w, 0)) return false;
    }
    return true;
  }
  int deepest() const { return deepest_; }

 private:
  bool Enter(std::size_t w, int at) {
    path_[static_cast<std::size_t>(at)] = static_cast<int>(w);
    const int length = at + 1;
    if (length >= 2 && length >= deepest_ && Meets(table_, path_, length)) {
      if (length > deepest_) kept_.Clear(deepest_ = length);
      kept_.Add(path_);
    }
    if (length + 1 >= below_) return true;
    taken_[w] = 1;
    // In word order, so that the chains kept are in key order.
    const std::uint32_t c = classes_.ClassOf(w);
    WalkCandidate* const next = candidates_.data() + static_cast<std::size_t>(at) * table_.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < classes_.SuccessorCount(c); ++i) {
      count = AddFreeWords(classes_, classes_.Successors(c)[i], 0, taken_, next, count);
    }
    for (std::size_t j = 0; j < count; ++j) {
      if (poll_.Visited() || !Enter(next[j].word, length)) return false;
    }
    taken_[w] = 0;
    return true;
  }

  const WordTable& table_;
  const WordClasses& classes_;
  const int below_;
  PickPoll& poll_;
  FlatChains& kept_;
  std::vector<std::uint8_t> taken_;
  // The next words after a chain of each length, a list's worth each.
  std::vector<WalkCandidate> candidates_;
  int path_[kMaxChainLength] = {};
  int deepest_ = 0;
};

}  // namespace

std::optional<PickedChains> PickChains(const WordTable& table, const WordClasses& classes, const ChainSet& longest,
                                       int grown_length, StopPoll& poll, std::size_t budget) {
  auto kept = std::make_unique<FlatChains>(budget, table.slot_width(), grown_length);
  PickPoll pick_poll(poll);
  const bool walked = longest.ForEachChainWhile([&](const int* words) {
    if (pick_poll.Visited()) return false;
    if (Meets(table, words, grown_length)) kept->Add(words);
    return true;
  });
  if (!walked) return std::nullopt;
  PickedChains picked;
  if (kept->size() > 0) {
    picked.length = grown_length;
    picked.chains = std::move(kept);
    return picked;
  }
  kept->Clear(0);
  ShorterPick shorter(table, classes, grown_length, pick_poll, *kept);
  if (!shorter.Run()) return std::nullopt;
  picked.length = shorter.deepest();
  if (picked.length > 0) picked.chains = std::move(kept);
  return picked;
}

}  // namespace kototsuna::chain_storage
