// PHASE2 to PHASE24: growing every chain of distinct linked words.
//
// Each phase extends every chain of the previous length, in list order, by
// each word that may follow its last word and is not in it yet. The words
// that may follow a word are found through an index built once per run
// (its successors, ascending), so a chain is only ever tried against the
// pairs that link to it. The chain's words are kept in a marker array while
// the previous list is walked, so the repeat test is a single look-up.
#include "engine/chain_growth.h"

#include <algorithm>
#include <utility>

#include "engine/chain_storage.h"
#include "engine/search_run.h"
#include "engine/search_texts.h"

namespace kototsuna {
namespace {

using chain_storage::Level;
using chain_storage::MemoryMeter;
using chain_storage::StorageOf;

// A fixed-size working array counted on the run's meter.
template <typename E>
class MeteredBuffer {
 public:
  MeteredBuffer(MemoryMeter& meter, std::size_t count) : meter_(meter), bytes_(count * sizeof(E)) {
    meter_.Acquire(bytes_);
    data_.reset(new E[count]());
  }
  ~MeteredBuffer() {
    data_.reset();
    meter_.Release(bytes_);
  }
  MeteredBuffer(const MeteredBuffer&) = delete;
  MeteredBuffer& operator=(const MeteredBuffer&) = delete;

  E& operator[](std::size_t i) { return data_[i]; }
  const E& operator[](std::size_t i) const { return data_[i]; }
  E* begin() { return data_.get(); }

 private:
  MemoryMeter& meter_;
  std::size_t bytes_;
  std::unique_ptr<E[]> data_;
};

// A two-byte end unit as one number, so units compare as integers.
std::uint32_t UnitCode(const std::string& unit) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(unit[0])) << 8 |
         static_cast<unsigned char>(unit[1]);
}

}  // namespace

class ChainGrower {
 public:
  static GrowthResult Grow(const WordTable& table, SearchView& view, StopPoll& poll,
                           const GrowthOptions& options) {
    if (table.size() <= 256) return GrowWith<std::uint8_t>(table, view, poll, options);
    return GrowWith<std::uint16_t>(table, view, poll, options);
  }

 private:
  // T holds a word number and a child count: one byte for lists of up to
  // 256 words, two beyond.
  template <typename T>
  static GrowthResult GrowWith(const WordTable& table, SearchView& view, StopPoll& poll,
                               const GrowthOptions& options);
};

template <typename T>
GrowthResult ChainGrower::GrowWith(const WordTable& table, SearchView& view, StopPoll& poll,
                                   const GrowthOptions& options) {
  const std::size_t n = table.size();
  GrowthResult result;
  // Declared before every working array, which release into its meter.
  auto storage = std::make_unique<StorageOf<T>>(options.memory_budget_bytes, n, table.slot_width());
  MemoryMeter& meter = storage->meter;
  auto& levels = storage->levels;

  auto end_with = [&](GrowthEnding ending, int longest) {
    result.ending = ending;
    result.peak_storage_bytes = meter.peak();
    if (ending == GrowthEnding::kExhausted || ending == GrowthEnding::kFullLength) {
      result.LongestLength = longest;
      result.chains.storage_ = std::move(storage);
    }
    return std::move(result);
  };

  // The head index: the words that take part, ordered by head unit and then
  // by number, so the words that may follow a tail are one ascending run.
  MeteredBuffer<std::pair<std::uint32_t, T>> by_head(meter, n);
  std::size_t taking_part = 0;
  for (std::size_t b = 0; b < n; ++b) {
    if (table.TakesPart(b)) by_head[taking_part++] = {UnitCode(table[b].Head), static_cast<T>(b)};
  }
  std::sort(by_head.begin(), by_head.begin() + taking_part);

  // PHASE2: for each word a, the words b whose head is a's tail; a word
  // never follows itself.
  view.ShowPhase(2, PhaseText(2, n));
  Level<T>& pairs = levels.Add();
  for (std::size_t a = 0; a < n; ++a) {
    pairs.BeginParent();
    std::size_t children = 0;
    if (table.TakesPart(a)) {
      const std::pair<std::uint32_t, T> first{UnitCode(table[a].Tail), T{0}};
      for (auto* candidate = std::lower_bound(by_head.begin(), by_head.begin() + taking_part, first);
           candidate != by_head.begin() + taking_part && candidate->first == first.first; ++candidate) {
        if (poll.Poll()) return end_with(GrowthEnding::kStopped, 0);
        if (candidate->second != a) {
          pairs.last.push_back(candidate->second);
          ++children;
        }
      }
    }
    pairs.EndParent(children);
  }
  pairs.ShrinkToFit();
  result.stored_chains += pairs.last.size();
  if (pairs.last.empty()) return end_with(GrowthEnding::kNoPair, 0);

  // The pair list again as successor runs, for the later phases.
  MeteredBuffer<std::size_t> successor_start(meter, n + 1);
  MeteredBuffer<T> successors(meter, pairs.last.size());
  for (std::size_t a = 0, p = 0; a < n; ++a) {
    successor_start[a] = p;
    for (std::size_t c = pairs.counts[a]; c > 0; --c, ++p) successors[p] = pairs.last[p];
  }
  successor_start[n] = pairs.last.size();

  MeteredBuffer<std::uint8_t> in_chain(meter, n);
  for (int k = 3; k <= kMaxChainLength; ++k) {
    view.ShowPhase(k, PhaseText(k, levels.At(k - 1).last.size()));
    Level<T>& level = levels.Add();
    const std::size_t last_slot = static_cast<std::size_t>(k - 2);
    const bool completed = chain_storage::WalkChains(
        levels, k - 1, [&](int word) { in_chain[static_cast<std::size_t>(word)] = 1; },
        [&](int word) { in_chain[static_cast<std::size_t>(word)] = 0; },
        [&](std::size_t, const int* words) {
          const std::size_t tail = static_cast<std::size_t>(words[last_slot]);
          level.BeginParent();
          std::size_t children = 0;
          for (std::size_t p = successor_start[tail], end = successor_start[tail + 1]; p < end; ++p) {
            if (poll.Poll()) return false;
            const T next = successors[p];
            if (in_chain[next] == 0) {
              level.last.push_back(next);
              ++children;
            }
          }
          level.EndParent(children);
          return true;
        });
    if (!completed) return end_with(GrowthEnding::kStopped, 0);
    level.ShrinkToFit();
    result.stored_chains += level.last.size();
    if (level.last.empty()) {
      levels.DropLast();
      return end_with(GrowthEnding::kExhausted, k - 1);
    }
  }
  return end_with(GrowthEnding::kFullLength, kMaxChainLength);
}

GrowthResult GrowChains(const WordTable& table, SearchView& view, StopPoll& poll,
                        const GrowthOptions& options) {
  return ChainGrower::Grow(table, view, poll, options);
}

}  // namespace kototsuna
