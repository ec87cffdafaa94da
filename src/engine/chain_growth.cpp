// PHASE2 to PHASE24: growing every chain of distinct linked words.
//
// Growth works on classes of interchangeable words (word_classes.h): words
// with the same head and tail can stand in for each other anywhere in a
// chain, so it extends chains of classes and counts, for each, the word
// chains it stands for. A class chain A A B, with A = {0, 2} and B = {1},
// stands for 2 × 1 × 1 word chains: 0 2 1 and 2 0 1. On lists without two
// words of one class a class chain is a word chain. Only the longest class
// chains are turned into word chains, by the output walk (longest_walk.h).
//
// Each phase extends every class chain of the previous length, in list
// order, by each class that may follow its last class and still has a word
// the chain has not used. A class can only come back if it lies on a cycle
// of links together with the chain's last class. So the classes are split
// into their strongly connected groups (classes that can each reach each
// other through links, or a class that may follow itself); a chain enters a
// group, wanders in it and, once it leaves, can never come back. Only the
// uses of the classes in the group of the chain's last class matter, and
// those are kept as a bitset over the group, carried from phase to phase: a
// child's set is its parent's set plus its own last class.
//
// In the set, a class of s words has min(s, 24) bits, and a chain that uses
// it u times has the first u of them set: the class is used up when its
// last bit is set, and the word chains a child stands for are its parent's
// times s - u.
//
// Example, words りす 0, すずめ 1, めだか 2, かめ 3 (each its own class):
// only めだか and かめ can reach each other, so they form the one group of
// more than one class. In phase 3 the pair すずめ-めだか has the set
// {めだか} (すずめ is outside the group); かめ is not in it, so
// すずめ-めだか-かめ is added, and the pair keeps {めだか} for phase 4.
// There the triple's set is {めだか} plus かめ, and めだか, the only class
// that may follow かめ, is found used up.
//
// When a group is too large for a small bitset, phase k instead walks the
// stored lists, entering each chain with children once and counting its
// classes as it goes.
#include "engine/chain_growth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

#include "engine/search_texts.h"
#include "engine/word_classes.h"
#include "internal/chain_storage.h"
#include "internal/longest_walk.h"

namespace kototsuna {

// Lets growth hand the storage it built to a ChainSet.
struct ChainSetHandOver {
  static void Give(ChainSet& chains, std::unique_ptr<ChainSet::Storage> storage) {
    chains.storage_ = std::move(storage);
  }
};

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

// The uses a chain makes of the classes of one group, as a bitset of W
// 64-bit words: a class has a run of bits that never crosses a 64-bit word,
// and u uses set the first u of them.
template <std::size_t W>
struct ClassUses {
  std::array<std::uint64_t, W> bits;  // left uninitialised in bulk arrays

  static ClassUses Empty() {
    ClassUses set;
    set.bits.fill(0);
    return set;
  }
  bool Has(std::size_t bit) const {
    if constexpr (W == 1) return (bits[0] >> (bit & 63) & 1) != 0;
    return (bits[bit >> 6] >> (bit & 63) & 1) != 0;
  }
  // Uses of the class whose `width` bits start at `base`.
  std::size_t Uses(std::size_t base, std::size_t width) const {
    const std::uint64_t word = (W == 1 ? bits[0] : bits[base >> 6]) >> (base & 63);
    // Most classes hold one word; a bit test spares them the count.
    if (width == 1) return static_cast<std::size_t>(word & 1);
    return static_cast<std::size_t>(std::popcount(word & ((std::uint64_t{1} << width) - 1)));
  }
  // The set with one more use of the class at `base`, used `uses` times.
  ClassUses WithUse(std::size_t base, std::size_t uses) const {
    ClassUses set = *this;
    const std::size_t bit = base + uses;
    if constexpr (W == 1) {
      set.bits[0] |= std::uint64_t{1} << (bit & 63);
    } else {
      set.bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
    return set;
  }
};

// The word chains a class chain stands for.
struct Weight {
  std::uint64_t small = 1;  // the count, unless it is wide
  bool is_wide = false;
  WideCount wide;  // the count when it may not fit 64 bits; read only then

  // This weight times `factor`, a class's free words.
  void Times(const Weight& parent, std::uint64_t factor) {
    is_wide = parent.is_wide;
    if (!is_wide) {
      // parent.small < 2^32 and factor < 2^32: the product fits.
      small = parent.small * factor;
      return;
    }
    wide = parent.wide;
    wide *= factor;
  }
  // total += this × factor_sum.
  void AddTimes(WideCount& total, std::uint64_t factor_sum) const {
    if (!is_wide) {
      total.AddProduct(small, factor_sum);
      return;
    }
    WideCount product = wide;
    product *= factor_sum;
    total += product;
  }
};

// The weights of one level's class chains that have children, in list
// order: 32 bits each, and a wide count aside for the rare chain beyond.
class WeightStream {
 public:
  static constexpr std::uint32_t kAside = 0xFFFFFFFFu;

  explicit WeightStream(MemoryMeter* meter) : small_(meter), aside_(meter) {}

  void Push(const Weight& weight) {
    if (!weight.is_wide && weight.small < kAside) {
      small_.push_back(static_cast<std::uint32_t>(weight.small));
      return;
    }
    small_.push_back(kAside);
    aside_.push_back(weight.is_wide ? weight.wide : WideCount(weight.small));
  }
  void Rewind() {
    small_.Rewind();
    aside_.Rewind();
  }
  // How many of the first `count` weights were kept aside.
  std::size_t AsideBefore(std::size_t count) const {
    ChunkedArray<std::uint32_t>::Reader small(small_);
    std::size_t aside = 0;
    for (std::size_t i = 0; i < count; ++i) aside += small.Next() == kAside ? 1 : 0;
    return aside;
  }
  void AppendAll(const WeightStream& other) {
    small_.AppendAll(other.small_);
    aside_.AppendAll(other.aside_);
  }
  void Swap(WeightStream& other) noexcept {
    small_.Swap(other.small_);
    aside_.Swap(other.aside_);
  }

  class Reader {
   public:
    // Starts at weight `first`, of which `aside` weights before it were kept
    // aside.
    Reader(const WeightStream& stream, std::size_t first, std::size_t aside)
        : small_(stream.small_, first), aside_(stream.aside_, aside) {}
    void Next(Weight& out) {
      const std::uint32_t small = small_.Next();
      if (small != kAside) {
        out.small = small;
        out.is_wide = false;
        return;
      }
      out.wide = aside_.Next();
      out.is_wide = true;
    }

   private:
    ChunkedArray<std::uint32_t>::Reader small_;
    ChunkedArray<WideCount>::Reader aside_;
  };

 private:
  ChunkedArray<std::uint32_t> small_;
  ChunkedArray<WideCount> aside_;
};

// The poll of a phase's second share: a flag the first share's thread
// sets, read every few thousand pairs tried.
class FlagPoll {
 public:
  explicit FlagPoll(const std::atomic<bool>& stop) : stop_(stop) {}
  bool Poll() {
    if (--countdown_ != 0) return false;
    countdown_ = kEvery;
    return stop_.load(std::memory_order_relaxed);
  }
  bool PollQuietly(std::uint32_t count) {
    if (countdown_ <= count) return false;
    countdown_ -= count;
    return true;
  }

 private:
  static constexpr std::uint32_t kEvery = 4096;
  const std::atomic<bool>& stop_;
  std::uint32_t countdown_ = kEvery;
};

// Phases with fewer chains to extend than this run on one thread: the
// second would cost more to start than it saves.
constexpr std::size_t kSplitChains = std::size_t{1} << 13;

// How phases 3 to 24 ended.
struct LongerEnding {
  GrowthEnding ending;
  int longest;
};

}  // namespace

// One run of growth over the classes of a word table. C holds a class
// number and a child count: one byte for up to 255 classes, two beyond.
template <typename C>
class Growth {
 public:
  Growth(const WordTable& table, const WordClasses& classes, SearchObserver& observer, StopPoll& poll,
         const GrowthOptions& options)
      : table_(table),
        classes_(classes),
        observer_(observer),
        poll_(poll),
        budget_(options.memory_budget_bytes),
        threads_(options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency())),
        n_(table.size()),
        m_(classes.size()),
        storage_(std::make_unique<StorageOf<C>>(budget_, m_, table.slot_width(), options.memory_in_use)),
        meter_(storage_->meter),
        levels_(storage_->levels),
        successor_start_(meter_),
        successors_(meter_),
        size_(meter_),
        successor_full_(meter_),
        successor_base_(meter_),
        successor_width_(meter_),
        group_(meter_),
        base_(meter_),
        width_(meter_),
        cyclic_(meter_),
        uses_(meter_) {}

  GrowthResult Run() {
    if (!GrowPairs()) return End({GrowthEnding::kStopped, 0});
    if (levels_.At(2).last.empty()) return End({GrowthEnding::kNoPair, 0});
    IndexPairs();
    FindGroups();
    PlaceBits();
    // One bit more than the largest group takes: the last bit stands for
    // "another group" and is never set. Sets of more than two 64-bit words
    // cost more memory traffic than walking the lists, which also holds
    // less.
    const std::size_t bits = largest_group_bits_ + 1;
    if (bits <= 64) return End(interchangeable_ ? GrowLonger<1, true>() : GrowLonger<1, false>());
    if (bits <= 128) return End(interchangeable_ ? GrowLonger<2, true>() : GrowLonger<2, false>());
    return End(interchangeable_ ? GrowLonger<0, true>() : GrowLonger<0, false>());
  }

 private:
  GrowthResult End(LongerEnding end) {
    result_.ending = end.ending;
    result_.peak_storage_bytes = meter_.peak();
    if (end.ending == GrowthEnding::kExhausted || end.ending == GrowthEnding::kFullLength) {
      result_.longest_length = end.longest;
      if (n_ <= 256) {
        HandOver<chain_storage::Cell8>();
      } else {
        HandOver<chain_storage::Cell16>();
      }
    }
    return std::move(result_);
  }

  // The output walk: the longest class chains become word chains, held
  // on what is left of the budget.
  template <typename T>
  void HandOver() {
    const std::size_t class_bytes = meter_.held();
    auto words = std::make_unique<StorageOf<T>>(budget_ - class_bytes, n_, table_.slot_width());
    chain_storage::LongestWalk<C, T>(levels_, classes_, words->levels, words->meter).Run();
    result_.peak_storage_bytes = std::max(result_.peak_storage_bytes, class_bytes + words->meter.peak());
    ChainSetHandOver::Give(result_.chains, std::move(words));
  }

  // PHASE2: for each class a, the classes that may follow it. The label
  // counts words, and the pairs of words are counted for PHASE3's label.
  // False on a stop.
  bool GrowPairs() {
    size_.Reset(m_);
    for (std::size_t c = 0; c < m_; ++c) {
      size_[c] = static_cast<std::uint32_t>(classes_.SizeOf(c));
      interchangeable_ = interchangeable_ || size_[c] > 1;
    }
    observer_.PhaseStarted(2, n_);
    Level<C>& pairs = levels_.Add();
    LevelBuilder<C> builder(pairs, meter_, m_);
    WideCount word_pairs;
    for (std::size_t a = 0; a < m_; ++a) {
      C* const slots = builder.Slots();
      C* out = slots;
      const std::uint32_t* successors = classes_.Successors(a);
      for (std::size_t i = 0; i < classes_.SuccessorCount(a); ++i) {
        if (poll_.Poll()) return false;
        const std::uint32_t b = successors[i];
        *out++ = static_cast<C>(b);
        word_pairs.AddProduct(size_[a], b == a ? size_[a] - 1 : size_[b]);
      }
      builder.Close(static_cast<std::size_t>(out - slots));
    }
    builder.Flush();
    pairs.ShrinkToFit();
    result_.stored_chains += pairs.last.size();
    level_words_ = word_pairs;
    return true;
  }

  // The pair list again as one array: the classes that may follow class a
  // are successors_[successor_start_[a] .. successor_start_[a + 1]).
  void IndexPairs() {
    const Level<C>& pairs = levels_.At(2);
    successor_start_.Reset(m_ + 1);
    successors_.Reset(pairs.last.size());
    typename ChunkedArray<C>::Reader counts(pairs.counts);
    typename ChunkedArray<C>::Reader lasts(pairs.last);
    std::size_t p = 0;
    for (std::size_t a = 0; a < m_; ++a) {
      successor_start_[a] = static_cast<std::uint32_t>(p);
      const std::size_t count = Value(counts.Next());
      most_successors_ = std::max(most_successors_, count);
      for (std::size_t c = 0; c < count; ++c) successors_[p++] = static_cast<std::uint16_t>(Value(lasts.Next()));
    }
    successor_start_[m_] = static_cast<std::uint32_t>(p);
  }

  // Splits the classes into strongly connected groups (Tarjan's algorithm,
  // without recursion). A class is cyclic when its group has more than one
  // class or it may follow itself: only then can it come back in a chain.
  void FindGroups() {
    constexpr std::uint32_t kUnvisited = 0xFFFFFFFFu;
    group_.Reset(m_);
    cyclic_.Reset(m_);
    MeteredBuffer<std::uint32_t> order(meter_, m_);  // visiting order, or kUnvisited
    MeteredBuffer<std::uint32_t> low(meter_, m_);
    MeteredBuffer<std::uint8_t> on_stack(meter_, m_);
    MeteredBuffer<std::uint32_t> stack(meter_, m_);
    MeteredBuffer<std::uint32_t> path(meter_, m_);       // the classes being visited
    MeteredBuffer<std::uint32_t> next_edge(meter_, m_);  // per class on the path
    for (std::size_t c = 0; c < m_; ++c) order[c] = kUnvisited;
    std::uint32_t visited = 0;
    std::uint32_t groups = 0;
    std::size_t stack_size = 0;
    for (std::size_t root = 0; root < m_; ++root) {
      if (order[root] != kUnvisited) continue;
      std::size_t depth = 0;
      auto visit = [&](std::uint32_t c) {
        order[c] = low[c] = visited++;
        stack[stack_size++] = c;
        on_stack[c] = 1;
        path[depth] = c;
        next_edge[depth] = successor_start_[c];
        ++depth;
      };
      visit(static_cast<std::uint32_t>(root));
      while (depth > 0) {
        const std::uint32_t c = path[depth - 1];
        if (next_edge[depth - 1] < successor_start_[c + 1]) {
          const std::uint32_t next = successors_[next_edge[depth - 1]++];
          if (next == c) cyclic_[c] = 1;
          if (order[next] == kUnvisited) {
            visit(next);
          } else if (on_stack[next] != 0) {
            low[c] = std::min(low[c], order[next]);
          }
          continue;
        }
        --depth;
        if (depth > 0) low[path[depth - 1]] = std::min(low[path[depth - 1]], low[c]);
        if (low[c] != order[c]) continue;
        // `c` heads a group: everything above it on the stack.
        std::size_t size = 0;
        std::uint32_t member;
        do {
          member = stack[--stack_size];
          on_stack[member] = 0;
          group_[member] = groups;
          ++size;
        } while (member != c);
        if (size > 1) {
          for (std::size_t s = stack_size; s < stack_size + size; ++s) cyclic_[stack[s]] = 1;
        }
        ++groups;
      }
    }
    group_count_ = groups;
  }

  // Gives each cyclic class its run of bits within its group's set.
  void PlaceBits() {
    base_.Reset(m_);
    width_.Reset(m_);
    MeteredBuffer<std::uint32_t> group_bits(meter_, group_count_);
    for (std::size_t c = 0; c < m_; ++c) {
      if (cyclic_[c] == 0) continue;
      const std::uint32_t width = std::min<std::uint32_t>(size_[c], kMaxChainLength);
      std::uint32_t base = group_bits[group_[c]];
      if ((base & 63) + width > 64) base = (base + 63) & ~std::uint32_t{63};
      base_[c] = static_cast<std::uint16_t>(std::min<std::uint32_t>(base, 0xFFFF));
      width_[c] = static_cast<std::uint8_t>(width);
      group_bits[group_[c]] = base + width;
      largest_group_bits_ = std::max<std::size_t>(largest_group_bits_, base + width);
    }
  }

  // Writes to `builder` the children of a chain whose last class is
  // `tail`, leaving out pair p when `used_up(p)` says the chain has no word
  // left of its second class, and returns how many there are, or nothing on
  // a stop. With kCount, `free_words(p)` gives the words left of pair p's
  // second class, summed into `factor_sum`. The poll is asked once per pair
  // tried; when it will not check in between, in one step.
  template <bool kCount, typename UsedUp, typename FreeWords, typename Poller>
  std::optional<std::size_t> Extend(LevelBuilder<C>& builder, std::size_t tail, UsedUp&& used_up,
                                    FreeWords&& free_words, std::uint64_t& factor_sum, Poller& poller) {
    std::size_t p = successor_start_[tail];
    const std::size_t end = successor_start_[tail + 1];
    C* const slots = builder.Slots();
    C* out = slots;
    const bool quiet = poller.PollQuietly(static_cast<std::uint32_t>(end - p));
    for (; p != end; ++p) {
      if (!quiet && poller.Poll()) return std::nullopt;
      const bool skip = used_up(p);
      *out = static_cast<C>(successors_[p]);  // kept only if the class has a word left
      out += skip ? 0 : 1;
      if constexpr (kCount) {
        if (!skip) factor_sum += free_words(p);
      }
    }
    const std::size_t added = static_cast<std::size_t>(out - slots);
    builder.Close(added);
    return added;
  }

  // Where a share of a phase starts in each stream it reads: its first
  // parent (a chain of k-2 classes, or a class in phase 3), that parent's
  // first child (the chains being extended), and the first set and weight
  // of the parents it reads.
  struct ShareStart {
    std::size_t parent = 0;
    std::size_t child = 0;
    std::size_t set = 0;
    std::size_t weight = 0;
    std::size_t aside = 0;  // the first weight kept aside
  };

  // Phase k for the parents from `from` to `parent_end`: extends their
  // children into `builder`, writes the sets and weights of the children
  // that have children of their own, and adds up the word chains made.
  // False on a stop.
  template <std::size_t W, bool kCount, typename Poller>
  bool GrowShare(int k, const ShareStart& from, std::size_t parent_end, LevelBuilder<C>& builder,
                 const ChunkedArray<ClassUses<W>>& sets, const WeightStream& weights,
                 ChunkedArray<ClassUses<W>>& next_sets, WeightStream& next_weights, WideCount& words,
                 Poller& poller) {
    using Set = ClassUses<W>;
    const Level<C>& shorter = levels_.At(k - 1);
    typename ChunkedArray<C>::Reader counts(shorter.counts, from.parent);
    typename ChunkedArray<C>::Reader lasts(shorter.last, from.child);
    std::optional<typename ChunkedArray<C>::Reader> parent_lasts;
    if (k >= 4) parent_lasts.emplace(levels_.At(k - 2).last, from.parent);
    typename ChunkedArray<Set>::Reader parent_sets(sets, from.set);
    WeightStream::Reader parent_weights(weights, from.weight, from.aside);
    Weight parent_weight;
    Weight weight;
    for (std::size_t parent = from.parent; parent < parent_end; ++parent) {
      const std::size_t parent_last = k == 3 ? parent : Value(parent_lasts->Next());
      const std::size_t children = Value(counts.Next());
      if (children == 0) continue;
      Set parent_set = Set::Empty();
      if (cyclic_[parent_last] != 0) {
        parent_set = k == 3 ? Set::Empty().WithUse(base_[parent_last], 0) : parent_sets.Next();
      }
      if constexpr (kCount) {
        if (k == 3) {
          parent_weight.small = size_[parent_last];
          parent_weight.is_wide = false;
        } else {
          parent_weights.Next(parent_weight);
        }
      }
      const std::uint32_t parent_group = group_[parent_last];
      for (std::size_t c = 0; c < children; ++c) {
        const std::size_t tail = Value(lasts.Next());
        Set set = Set::Empty();
        std::size_t uses = 0;
        if (cyclic_[tail] != 0) {
          if (group_[tail] == parent_group) {
            uses = parent_set.Uses(base_[tail], width_[tail]);
            set = parent_set.WithUse(base_[tail], uses);
          } else {
            set = Set::Empty().WithUse(base_[tail], 0);
          }
        }
        std::uint64_t factor_sum = 0;
        const std::optional<std::size_t> added = Extend<kCount>(
            builder, tail, [this, &set](std::size_t p) { return set.Has(successor_full_[p]); },
            [this, &set](std::size_t p) {
              return size_[successors_[p]] - set.Uses(successor_base_[p], successor_width_[p]);
            },
            factor_sum, poller);
        if (!added) return false;
        if constexpr (kCount) {
          weight.Times(parent_weight, size_[tail] - uses);
          weight.AddTimes(words, factor_sum);
          if (*added > 0) next_weights.Push(weight);
        }
        if (*added > 0 && cyclic_[tail] != 0) next_sets.push_back(set);
      }
    }
    return true;
  }

  // Phase k in two shares of about equal work, the second on its own
  // thread into its own level, sets and weights, which are then appended
  // to the first's, so the phase ends exactly as one share would leave it.
  // The second share reads a stop flag that this thread sets from the
  // run's poll, which it keeps asking while it waits. False on a stop.
  template <std::size_t W, bool kCount>
  bool GrowInTwo(int k, std::size_t parents, Level<C>& level, LevelBuilder<C>& builder,
                 const ChunkedArray<ClassUses<W>>& sets, const WeightStream& weights,
                 ChunkedArray<ClassUses<W>>& next_sets, WeightStream& next_weights, WideCount& words) {
    const Level<C>& shorter = levels_.At(k - 1);
    // The second share starts at the first parent past half the children.
    ShareStart second;
    {
      typename ChunkedArray<C>::Reader counts(shorter.counts);
      std::optional<typename ChunkedArray<C>::Reader> parent_lasts;
      if (k >= 4) parent_lasts.emplace(levels_.At(k - 2).last);
      const std::size_t half = shorter.last.size() / 2;
      while (second.parent < parents && second.child < half) {
        const std::size_t parent_last = k == 3 ? second.parent : Value(parent_lasts->Next());
        const std::size_t children = Value(counts.Next());
        ++second.parent;
        if (children == 0) continue;
        second.child += children;
        ++second.weight;
        if (cyclic_[parent_last] != 0) ++second.set;
      }
      if (k >= 4 && kCount) second.aside = weights.AsideBefore(second.weight);
      if (k == 3) second.set = 0;  // phase 3 makes its parents' sets, reads none
    }
    Level<C> second_level(&meter_);
    ChunkedArray<ClassUses<W>> second_sets(&meter_);
    WeightStream second_weights(&meter_);
    WideCount second_words;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    bool second_completed = true;
    std::thread worker([&] {
      try {
        LevelBuilder<C> second_builder(second_level, meter_, most_successors_, LevelBuilder<C>::kDefaultBlock,
                                       second.child);
        FlagPoll flag(stop);
        second_completed = GrowShare<W, kCount>(k, second, parents, second_builder, sets, weights, second_sets,
                                                second_weights, second_words, flag);
        second_builder.Flush();
      } catch (...) {
        failure = std::current_exception();
      }
      done.store(true, std::memory_order_release);
    });
    bool completed = false;
    try {
      completed = GrowShare<W, kCount>(k, ShareStart{}, second.parent, builder, sets, weights, next_sets,
                                       next_weights, words, poll_);
      if (!completed) stop.store(true, std::memory_order_relaxed);
      while (!done.load(std::memory_order_acquire)) {
        if (completed && poll_.CheckNow()) {
          completed = false;
          stop.store(true, std::memory_order_relaxed);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    } catch (...) {
      stop.store(true, std::memory_order_relaxed);
      worker.join();
      throw;
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
    if (!completed || !second_completed) return false;
    builder.Flush();
    // The second share's marks count children from its own first child.
    const std::size_t offset = level.last.size();
    level.last.AppendAll(second_level.last);
    level.counts.AppendAll(second_level.counts);
    typename ChunkedArray<std::uint64_t>::Reader marks(second_level.marks);
    for (std::size_t i = 0; i < second_level.marks.size(); ++i) level.marks.push_back(marks.Next() + offset);
    next_sets.AppendAll(second_sets);
    next_weights.AppendAll(second_weights);
    words += second_words;
    return true;
  }

  // PHASE3 to PHASE24. With W > 0 the repeat test reads class-use sets of W
  // 64-bit words; with W == 0 it walks the stored lists. With kCount some
  // class has more than one word, and chains are weighed by the word chains
  // they stand for.
  template <std::size_t W, bool kCount>
  LongerEnding GrowLonger() {
    using Set = ClassUses<W == 0 ? 1 : W>;
    const std::size_t spare = 64 * (W == 0 ? 1 : W) - 1;
    if constexpr (W > 0) {
      // Per pair: where the second class's bits are, when it is in the
      // group of the first; else the spare bit, never set.
      successor_full_.Reset(successor_start_[m_]);
      successor_base_.Reset(successor_start_[m_]);
      successor_width_.Reset(successor_start_[m_]);
      for (std::size_t a = 0; a < m_; ++a) {
        for (std::size_t p = successor_start_[a]; p < successor_start_[a + 1]; ++p) {
          const std::size_t b = successors_[p];
          const bool inside = cyclic_[b] != 0 && group_[b] == group_[a];
          successor_base_[p] = static_cast<std::uint16_t>(inside ? base_[b] : spare);
          successor_width_[p] = static_cast<std::uint8_t>(inside ? width_[b] : 1);
          successor_full_[p] = static_cast<std::uint16_t>(successor_base_[p] + successor_width_[p] - 1);
        }
      }
    } else {
      uses_.Reset(m_);
    }
    // The sets of the chains of k-2 classes that have children and end in a
    // cyclic class, in list order, and those being made for the next
    // phase; likewise the weights of all chains with children. Each pair
    // swaps after a phase and keeps its memory.
    ChunkedArray<Set> sets(&meter_);
    ChunkedArray<Set> next_sets(&meter_);
    WeightStream weights(&meter_);
    WeightStream next_weights(&meter_);
    // The walk's weights by depth, for W == 0.
    std::array<Weight, kMaxChainLength + 1> path_weights{};
    int path_depth = 0;

    for (int k = 3; k <= kMaxChainLength; ++k) {
      const Level<C>& shorter = levels_.At(k - 1);
      observer_.PhaseStarted(k, kCount ? level_words_ : WideCount(shorter.last.size()));
      Level<C>& level = levels_.Add();
      WideCount words;  // word chains of k words
      {
        LevelBuilder<C> builder(level, meter_, most_successors_);
        if constexpr (W > 0) {
          next_sets.Rewind();
          next_weights.Rewind();
          const std::size_t parents = k == 3 ? m_ : levels_.At(k - 2).last.size();
          const ShareStart whole{};
          if (threads_ < 2 || shorter.last.size() < kSplitChains) {
            if (!GrowShare<W, kCount>(k, whole, parents, builder, sets, weights, next_sets, next_weights, words, poll_)) {
              return {GrowthEnding::kStopped, 0};
            }
          } else if (!GrowInTwo<W, kCount>(k, parents, level, builder, sets, weights, next_sets, next_weights, words)) {
            return {GrowthEnding::kStopped, 0};
          }
          sets.Swap(next_sets);
          weights.Swap(next_weights);
        } else {
          const std::size_t last_slot = static_cast<std::size_t>(k - 2);
          path_depth = 0;
          path_weights[0] = Weight{};
          const bool completed = chain_storage::WalkChains(
              levels_, k - 1,
              [&](int c) {
                const std::size_t cls = static_cast<std::size_t>(c);
                if constexpr (kCount) path_weights[path_depth + 1].Times(path_weights[path_depth], size_[cls] - uses_[cls]);
                ++path_depth;
                ++uses_[cls];
              },
              [&](int c) {
                --path_depth;
                --uses_[static_cast<std::size_t>(c)];
              },
              [&](std::size_t, const int* chain) {
                const std::size_t tail = static_cast<std::size_t>(chain[last_slot]);
                Weight weight;
                if constexpr (kCount) weight.Times(path_weights[path_depth], size_[tail] - uses_[tail]);
                ++uses_[tail];
                std::uint64_t factor_sum = 0;
                const std::optional<std::size_t> added = Extend<kCount>(
                    builder, tail,
                    [this](std::size_t p) { return uses_[successors_[p]] >= size_[successors_[p]]; },
                    [this](std::size_t p) { return size_[successors_[p]] - uses_[successors_[p]]; }, factor_sum,
                    poll_);
                --uses_[tail];
                if constexpr (kCount) weight.AddTimes(words, factor_sum);
                return added.has_value();
              });
          if (!completed) return {GrowthEnding::kStopped, 0};
        }
        builder.Flush();
      }
      level.ShrinkToFit();
      result_.stored_chains += level.last.size();
      if (level.last.empty()) {
        levels_.DropLast();
        return {GrowthEnding::kExhausted, k - 1};
      }
      level_words_ = words;
    }
    return {GrowthEnding::kFullLength, kMaxChainLength};
  }

  const WordTable& table_;
  const WordClasses& classes_;
  SearchObserver& observer_;
  StopPoll& poll_;
  const std::size_t budget_;
  const unsigned threads_;  // a large phase is split in two when there are two or more
  const std::size_t n_;     // words
  const std::size_t m_;  // classes
  GrowthResult result_;
  // Declared before every working array, which release into its meter.
  std::unique_ptr<StorageOf<C>> storage_;
  MemoryMeter& meter_;
  chain_storage::Levels<C>& levels_;
  WideCount level_words_;  // word chains of the last level made

  MeteredBuffer<std::uint32_t> successor_start_;
  MeteredBuffer<std::uint16_t> successors_;
  MeteredBuffer<std::uint32_t> size_;  // words per class
  bool interchangeable_ = false;       // some class has more than one word
  MeteredBuffer<std::uint16_t> successor_full_;
  MeteredBuffer<std::uint16_t> successor_base_;
  MeteredBuffer<std::uint8_t> successor_width_;
  std::size_t most_successors_ = 0;
  MeteredBuffer<std::uint32_t> group_;  // strongly connected group of each class
  std::uint32_t group_count_ = 0;
  MeteredBuffer<std::uint16_t> base_;   // the first bit of a cyclic class in its group's set
  MeteredBuffer<std::uint8_t> width_;   // its bits there: min(words, 24)
  MeteredBuffer<std::uint8_t> cyclic_;  // 1 when the class can come back in a chain
  std::size_t largest_group_bits_ = 0;
  MeteredBuffer<std::uint8_t> uses_;  // for W == 0: uses of each class by the chain walked
};

GrowthResult GrowChains(const WordTable& table, SearchObserver& observer, StopPoll& poll,
                        const GrowthOptions& options) {
  const WordClasses classes(table);
  // A class may follow itself, so 255 classes keep every count in a byte.
  if (classes.size() <= 255) return Growth<chain_storage::Cell8>(table, classes, observer, poll, options).Run();
  return Growth<chain_storage::Cell16>(table, classes, observer, poll, options).Run();
}

}  // namespace kototsuna
