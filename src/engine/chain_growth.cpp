// PHASE2 to PHASE24: growing every chain of distinct linked words.
//
// Each phase extends every chain of the previous length, in list order, by
// each word that may follow its last word and is not in it yet. The words
// that may follow a word are found through an index built once per run
// (its successors, ascending), so a chain is only ever tried against the
// pairs that link to it.
//
// The repeat test needs the words of the chain being extended, and a word
// can only come back if it lies on a cycle of links together with the
// chain's last word. So the words are split into their strongly connected
// groups (words that can each reach each other through links); a chain
// enters a group, wanders in it and, once it leaves, can never come back.
// Only the chain's words in the group of its last word matter, and those
// are kept as a bitset over the group, carried from phase to phase: a
// child's set is its parent's set plus its own last word, so no chain is
// ever walked back to its first word.
//
// Example, words りす 0, すずめ 1, めだか 2, かめ 3: only めだか and かめ
// can reach each other, so they form the one group of more than one word.
// In phase 3 the pair すずめ-めだか has the set {めだか} (すずめ is outside
// the group); かめ is not in it, so すずめ-めだか-かめ is added, and the
// pair keeps {めだか} for phase 4. There the triple's set is {めだか} plus
// かめ, and めだか, the only word that may follow かめ, is found in it.
//
// When a group is too large for a small bitset, phase k instead walks the
// stored lists, entering each chain with children once and marking its
// words as it goes.
#include "engine/chain_growth.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/search_texts.h"
#include "internal/chain_storage.h"

namespace kototsuna {
namespace {

using chain_storage::ChunkedArray;
using chain_storage::Level;
using chain_storage::LevelBuilder;
using chain_storage::MemoryMeter;
using chain_storage::StorageOf;
using chain_storage::Value;

// A working array counted on the run's meter, zero-filled.
template <typename E>
class MeteredBuffer {
 public:
  explicit MeteredBuffer(MemoryMeter& meter, std::size_t count = 0) : meter_(meter) { Reset(count); }
  ~MeteredBuffer() { Reset(0); }
  MeteredBuffer(const MeteredBuffer&) = delete;
  MeteredBuffer& operator=(const MeteredBuffer&) = delete;

  // Replaces the contents with `count` zeroes.
  void Reset(std::size_t count) {
    data_.reset();
    meter_.Release(bytes_);
    bytes_ = 0;
    if (count == 0) return;
    meter_.Acquire(count * sizeof(E));
    bytes_ = count * sizeof(E);
    data_.reset(new E[count]());
  }

  E& operator[](std::size_t i) { return data_[i]; }
  const E& operator[](std::size_t i) const { return data_[i]; }
  E* begin() { return data_.get(); }
  const E* begin() const { return data_.get(); }

 private:
  MemoryMeter& meter_;
  std::size_t bytes_ = 0;
  std::unique_ptr<E[]> data_;
};

// A two-byte end unit as one number, so units compare as integers.
std::uint32_t UnitCode(const std::string& unit) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(unit[0])) << 8 | static_cast<unsigned char>(unit[1]);
}

// Some of a chain's words as a bitset of W 64-bit words.
template <std::size_t W>
struct WordSet {
  std::array<std::uint64_t, W> bits;  // left uninitialised in bulk arrays

  static WordSet Empty() {
    WordSet set;
    set.bits.fill(0);
    return set;
  }
  static WordSet Of(std::size_t bit) { return Empty().With(bit); }
  bool Has(std::size_t bit) const {
    if constexpr (W == 1) return (bits[0] >> (bit & 63) & 1) != 0;
    return (bits[bit >> 6] >> (bit & 63) & 1) != 0;
  }
  WordSet With(std::size_t bit) const {
    WordSet set = *this;
    if constexpr (W == 1) {
      set.bits[0] |= std::uint64_t{1} << (bit & 63);
    } else {
      set.bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
    return set;
  }
};

}  // namespace

// One run of growth. T holds a word number and a child count: one byte for
// lists of up to 256 words, two beyond.
template <typename T>
class Growth {
 public:
  Growth(const WordTable& table, SearchObserver& observer, StopPoll& poll, const GrowthOptions& options)
      : table_(table),
        observer_(observer),
        poll_(poll),
        n_(table.size()),
        storage_(std::make_unique<StorageOf<T>>(options.memory_budget_bytes, n_, table.slot_width(),
                                                options.memory_in_use)),
        meter_(storage_->meter),
        levels_(storage_->levels),
        successor_start_(meter_),
        successors_(meter_),
        successor_bits_(meter_),
        group_(meter_),
        bit_(meter_),
        cyclic_(meter_),
        in_chain_(meter_) {}

  GrowthResult Run() {
    if (!GrowPairs()) return End(GrowthEnding::kStopped, 0);
    if (levels_.At(2).last.empty()) return End(GrowthEnding::kNoPair, 0);
    IndexPairs();
    FindGroups();
    // One bit more than the largest group: the last bit stands for "another
    // group" and is never set. Sets of more than two 64-bit words cost more
    // memory traffic than walking the lists, which also holds less.
    const std::size_t bits = largest_group_ + 1;
    if (bits <= 64) return GrowLonger<1>();
    if (bits <= 128) return GrowLonger<2>();
    return GrowLonger<0>();
  }

 private:
  GrowthResult End(GrowthEnding ending, int longest) {
    result_.ending = ending;
    result_.peak_storage_bytes = meter_.peak();
    if (ending == GrowthEnding::kExhausted || ending == GrowthEnding::kFullLength) {
      result_.longest_length = longest;
      result_.chains.storage_ = std::move(storage_);
    }
    return std::move(result_);
  }

  // PHASE2: for each word a, the words b whose head is a's tail, found
  // through the words ordered by head unit; a word never follows itself.
  // False on a stop.
  bool GrowPairs() {
    MeteredBuffer<std::pair<std::uint32_t, std::uint32_t>> by_head(meter_, n_);
    std::size_t taking_part = 0;
    for (std::size_t b = 0; b < n_; ++b) {
      if (table_.TakesPart(b)) by_head[taking_part++] = {UnitCode(table_[b].head), static_cast<std::uint32_t>(b)};
    }
    const auto* const begin = by_head.begin();
    const auto* const end = begin + taking_part;
    std::sort(by_head.begin(), by_head.begin() + taking_part);

    observer_.PhaseStarted(2, n_);
    Level<T>& pairs = levels_.Add();
    LevelBuilder<T> builder(pairs, meter_, n_);
    for (std::size_t a = 0; a < n_; ++a) {
      T* const slots = builder.Slots();
      T* out = slots;
      if (table_.TakesPart(a)) {
        const std::uint32_t tail = UnitCode(table_[a].tail);
        for (const auto* candidate = std::lower_bound(begin, end, std::pair<std::uint32_t, std::uint32_t>{tail, 0});
             candidate != end && candidate->first == tail; ++candidate) {
          if (poll_.Poll()) return false;
          if (candidate->second != a) *out++ = static_cast<T>(candidate->second);
        }
      }
      builder.Close(static_cast<std::size_t>(out - slots));
    }
    builder.Flush();
    pairs.ShrinkToFit();
    result_.stored_chains += pairs.last.size();
    return true;
  }

  // The pair list again as one array: the words that may follow word a are
  // successors_[successor_start_[a] .. successor_start_[a + 1]).
  void IndexPairs() {
    const Level<T>& pairs = levels_.At(2);
    successor_start_.Reset(n_ + 1);
    successors_.Reset(pairs.last.size());
    typename ChunkedArray<T>::Reader counts(pairs.counts);
    typename ChunkedArray<T>::Reader lasts(pairs.last);
    std::size_t p = 0;
    for (std::size_t a = 0; a < n_; ++a) {
      successor_start_[a] = static_cast<std::uint32_t>(p);
      const std::size_t count = Value(counts.Next());
      most_successors_ = std::max(most_successors_, count);
      for (std::size_t c = 0; c < count; ++c) successors_[p++] = static_cast<std::uint16_t>(Value(lasts.Next()));
    }
    successor_start_[n_] = static_cast<std::uint32_t>(p);
  }

  // Splits the words into strongly connected groups (Tarjan's algorithm,
  // without recursion) and numbers the words within each group.
  void FindGroups() {
    constexpr std::uint32_t kUnvisited = 0xFFFFFFFFu;
    group_.Reset(n_);
    bit_.Reset(n_);
    cyclic_.Reset(n_);
    MeteredBuffer<std::uint32_t> order(meter_, n_);  // visiting order, or kUnvisited
    MeteredBuffer<std::uint32_t> low(meter_, n_);
    MeteredBuffer<std::uint8_t> on_stack(meter_, n_);
    MeteredBuffer<std::uint32_t> stack(meter_, n_);
    MeteredBuffer<std::uint32_t> path(meter_, n_);       // the words being visited
    MeteredBuffer<std::uint32_t> next_edge(meter_, n_);  // per word on the path
    for (std::size_t w = 0; w < n_; ++w) order[w] = kUnvisited;
    std::uint32_t visited = 0;
    std::uint32_t groups = 0;
    std::size_t stack_size = 0;
    for (std::size_t root = 0; root < n_; ++root) {
      if (order[root] != kUnvisited) continue;
      std::size_t depth = 0;
      auto visit = [&](std::uint32_t word) {
        order[word] = low[word] = visited++;
        stack[stack_size++] = word;
        on_stack[word] = 1;
        path[depth] = word;
        next_edge[depth] = successor_start_[word];
        ++depth;
      };
      visit(static_cast<std::uint32_t>(root));
      while (depth > 0) {
        const std::uint32_t word = path[depth - 1];
        if (next_edge[depth - 1] < successor_start_[word + 1]) {
          const std::uint32_t next = successors_[next_edge[depth - 1]++];
          if (order[next] == kUnvisited) {
            visit(next);
          } else if (on_stack[next] != 0) {
            low[word] = std::min(low[word], order[next]);
          }
          continue;
        }
        --depth;
        if (depth > 0) low[path[depth - 1]] = std::min(low[path[depth - 1]], low[word]);
        if (low[word] != order[word]) continue;
        // `word` heads a group: everything above it on the stack.
        std::size_t size = 0;
        std::uint32_t member;
        do {
          member = stack[--stack_size];
          on_stack[member] = 0;
          group_[member] = groups;
          bit_[member] = static_cast<std::uint16_t>(size++);
        } while (member != word);
        if (size > 1) {
          largest_group_ = std::max(largest_group_, size);
          for (std::size_t s = stack_size; s < stack_size + size; ++s) cyclic_[stack[s]] = 1;
        }
        ++groups;
      }
    }
  }

  // Writes to `builder` the children of a chain whose last word is `tail`,
  // leaving out pair p when `holds(p)` says the chain has its second word,
  // and returns how many there are, or nothing on a stop. The poll is asked
  // once per pair tried; when it will not check in between, in one step.
  template <typename Holds>
  std::optional<std::size_t> Extend(LevelBuilder<T>& builder, std::size_t tail, Holds&& holds) {
    std::size_t p = successor_start_[tail];
    const std::size_t end = successor_start_[tail + 1];
    T* const slots = builder.Slots();
    T* out = slots;
    if (poll_.PollQuietly(static_cast<std::uint32_t>(end - p))) {
      for (; p != end; ++p) {
        *out = static_cast<T>(successors_[p]);  // kept only if the chain lacks it
        out += holds(p) ? 0 : 1;
      }
    } else {
      for (; p != end; ++p) {
        if (poll_.Poll()) return std::nullopt;
        if (!holds(p)) *out++ = static_cast<T>(successors_[p]);
      }
    }
    const std::size_t added = static_cast<std::size_t>(out - slots);
    builder.Close(added);
    return added;
  }

  // PHASE3 to PHASE24. With W > 0 the repeat test reads word sets of W
  // 64-bit words; with W == 0 it walks the stored lists.
  template <std::size_t W>
  GrowthResult GrowLonger() {
    using Set = WordSet<W == 0 ? 1 : W>;
    if constexpr (W > 0) {
      // Per pair: the bit of its second word, or the spare bit when the
      // second word is in another group than the first.
      successor_bits_.Reset(successor_start_[n_]);
      for (std::size_t a = 0; a < n_; ++a) {
        for (std::size_t p = successor_start_[a]; p < successor_start_[a + 1]; ++p) {
          const std::size_t b = successors_[p];
          successor_bits_[p] = static_cast<std::uint16_t>(group_[b] == group_[a] ? bit_[b] : 64 * W - 1);
        }
      }
    } else {
      in_chain_.Reset(n_);
    }
    // The sets of the chains of k-2 words that have children and end in a
    // group of more than one word, in list order, and those being made for
    // the next phase; the two swap after each phase and keep their memory.
    ChunkedArray<Set> sets(&meter_);
    ChunkedArray<Set> next_sets(&meter_);

    for (int k = 3; k <= kMaxChainLength; ++k) {
      const Level<T>& shorter = levels_.At(k - 1);
      observer_.PhaseStarted(k, shorter.last.size());
      Level<T>& level = levels_.Add();
      {
        LevelBuilder<T> builder(level, meter_, most_successors_);
        if constexpr (W > 0) {
          next_sets.Rewind();
          typename ChunkedArray<T>::Reader counts(shorter.counts);
          typename ChunkedArray<T>::Reader lasts(shorter.last);
          std::optional<typename ChunkedArray<T>::Reader> parent_lasts;
          if (k >= 4) parent_lasts.emplace(levels_.At(k - 2).last);
          typename ChunkedArray<Set>::Reader parent_sets(sets);
          // The parents: chains of k-2 words, or for phase 3 the words.
          const std::size_t parents = k == 3 ? n_ : levels_.At(k - 2).last.size();
          for (std::size_t parent = 0; parent < parents; ++parent) {
            const std::size_t parent_last = k == 3 ? parent : Value(parent_lasts->Next());
            const std::size_t children = Value(counts.Next());
            if (children == 0) continue;
            Set parent_set = Set::Empty();
            if (cyclic_[parent_last] != 0) parent_set = k == 3 ? Set::Of(bit_[parent_last]) : parent_sets.Next();
            const std::uint32_t parent_group = group_[parent_last];
            for (std::size_t c = 0; c < children; ++c) {
              const std::size_t tail = Value(lasts.Next());
              Set set = Set::Empty();
              if (group_[tail] == parent_group) {
                set = parent_set.With(bit_[tail]);
              } else if (cyclic_[tail] != 0) {
                set = Set::Of(bit_[tail]);
              }
              const std::optional<std::size_t> added =
                  Extend(builder, tail, [this, &set](std::size_t p) { return set.Has(successor_bits_[p]); });
              if (!added) return End(GrowthEnding::kStopped, 0);
              if (*added > 0 && cyclic_[tail] != 0) next_sets.push_back(set);
            }
          }
          sets.Swap(next_sets);
        } else {
          const std::size_t last_slot = static_cast<std::size_t>(k - 2);
          const bool completed = chain_storage::WalkChains(
              levels_, k - 1, [this](int word) { in_chain_[static_cast<std::size_t>(word)] = 1; },
              [this](int word) { in_chain_[static_cast<std::size_t>(word)] = 0; },
              [&](std::size_t, const int* words) {
                return Extend(builder, static_cast<std::size_t>(words[last_slot]),
                              [this](std::size_t p) { return in_chain_[successors_[p]] != 0; })
                    .has_value();
              });
          if (!completed) return End(GrowthEnding::kStopped, 0);
        }
        builder.Flush();
      }
      level.ShrinkToFit();
      result_.stored_chains += level.last.size();
      if (level.last.empty()) {
        levels_.DropLast();
        return End(GrowthEnding::kExhausted, k - 1);
      }
    }
    return End(GrowthEnding::kFullLength, kMaxChainLength);
  }

  const WordTable& table_;
  SearchObserver& observer_;
  StopPoll& poll_;
  const std::size_t n_;
  GrowthResult result_;
  // Declared before every working array, which release into its meter.
  std::unique_ptr<StorageOf<T>> storage_;
  MemoryMeter& meter_;
  chain_storage::Levels<T>& levels_;

  MeteredBuffer<std::uint32_t> successor_start_;
  MeteredBuffer<std::uint16_t> successors_;
  MeteredBuffer<std::uint16_t> successor_bits_;
  std::size_t most_successors_ = 0;
  MeteredBuffer<std::uint32_t> group_;  // strongly connected group of each word
  MeteredBuffer<std::uint16_t> bit_;    // the word's number within its group
  MeteredBuffer<std::uint8_t> cyclic_;  // 1 when its group has more than one word
  std::size_t largest_group_ = 0;
  MeteredBuffer<std::uint8_t> in_chain_;
};

GrowthResult GrowChains(const WordTable& table, SearchObserver& observer, StopPoll& poll,
                        const GrowthOptions& options) {
  if (table.size() <= 256) return Growth<chain_storage::Cell8>(table, observer, poll, options).Run();
  return Growth<chain_storage::Cell16>(table, observer, poll, options).Run();
}

}  // namespace kototsuna
