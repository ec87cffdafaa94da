// The engine's compact chain lists: how chains of every length are held
// between phases and read back. Internal to the engine.
//
// A chain of k words is stored as its last word only. Its first k-1 words
// are its parent, a chain of the level below, and each level records, per
// parent in the level below, how many of its own chains extend that parent.
// Because every level is built in the order of the level below and each
// parent's children are appended together, the children of one parent are
// contiguous and the counts alone locate them.
//
// Worked example (words りす 0, すずめ 1, めだか 2, かめ 3):
//   level 2: last = 1 2 3 2        counts per word 0..3 = 1 1 1 1
//   level 3: last = 2 3            counts per pair      = 1 1 0 0
//   level 4: last = 3              counts per triple    = 1 0
// Chain 0 of level 4 ends in 3; its parent is the first triple with a child,
// triple 0 (ending in 2), whose parent is pair 0 (ending in 1), whose parent
// is word 0: the chain 0 1 2 3.
//
// Counts and last words take one byte each where they fit one
// (WordsFitByteCells) and two bytes beyond, so a stored chain costs about two (or four) bytes, plus
// a mark per 32 parents that lets a chain be found by its index.
//
// Growth stores its pairs of classes this way, and, in groups too large
// for its states, every chain of classes of interchangeable words (a
// "word" above is then a class); the walk from those to the longest word
// chains stores them this way for the result. The other walks keep the
// longest chains as kept_chains.h says. How growth knows which classes a chain
// holds is chain_growth.cpp's.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/chain_set.h"
#include "engine/memory_budget.h"
#include "engine/resident_memory.h"
#include "engine/search_limits.h"
#include "engine/internal/block_table.h"
#include "engine/internal/cells.h"
#include "engine/internal/narrow.h"

namespace kototsuna {

// What ChainSet reads its chains through.
class ChainSet::Storage {
 public:
  virtual ~Storage() = default;
  virtual std::size_t size() const = 0;
  virtual int length() const = 0;
  virtual int slot_width() const = 0;
  virtual void WordsOf(std::size_t i, int* out) const = 0;
  virtual bool ForEachChainWhile(const std::function<bool(const int* words)>& visit) const = 0;
  virtual std::size_t HeldBytes() const = 0;
};

}  // namespace kototsuna

namespace kototsuna::chain_storage {

template <typename T>
constexpr std::size_t Value(T cell) {
  return static_cast<std::size_t>(cell);
}

// Bytes held for one run's chain lists, checked against its budget before
// every allocation. Safe to use from the threads of one phase at once.
class MemoryMeter {
 public:
  // Acquired bytes between two readings of the resident cap: often enough
  // that the process overshoots it by little, seldom enough that reading
  // the kernel's figure costs nothing measurable.
  static constexpr std::size_t kResidentCheckBytes = std::size_t{1} << 20;

  // `published`, when given, has what this meter holds added to it, so
  // that the meters of one run (growth's, the output walk's) show their sum
  // to whoever shows the run's memory while it works. `cap`, when given, is
  // read every kResidentCheckBytes acquired: the budget holds for what the
  // process really holds, not only for what the meter counts.
  explicit MemoryMeter(std::size_t budget, std::atomic<std::size_t>* published = nullptr,
                       const ResidentCap* cap = nullptr)
      : budget_(budget), published_(published), cap_(cap),
        resident_base_(cap != nullptr ? ResidentBytes().value_or(0) : 0) {}
  ~MemoryMeter() {
    if (published_ != nullptr) published_->fetch_sub(held(), std::memory_order_relaxed);
  }
  MemoryMeter(const MemoryMeter&) = delete;
  MemoryMeter& operator=(const MemoryMeter&) = delete;

  // Counts `bytes` as held; throws MemoryBudgetExceeded (holding nothing
  // new) when that would go over the budget, or when the process is over
  // its resident cap.
  void Acquire(std::size_t bytes);
  void Release(std::size_t bytes) {
    assert(bytes <= held());
    if (sharers_ == 0) {
      held_.store(held_.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
    } else {
      held_.fetch_sub(bytes, std::memory_order_relaxed);
    }
    if (published_ != nullptr) published_->fetch_sub(bytes, std::memory_order_relaxed);
  }

  // While one lives, threads other than the meter's own may count on it.
  // Otherwise the counts are plain loads and stores: a small search asks
  // the meter hundreds of times, too often for a locked instruction each
  // time. Made and ended by the meter's own thread, before
  // the others start and after they are joined.
  class SharedUse {
   public:
    explicit SharedUse(MemoryMeter& meter) : meter_(meter) { ++meter_.sharers_; }
    ~SharedUse() { --meter_.sharers_; }
    SharedUse(const SharedUse&) = delete;
    SharedUse& operator=(const SharedUse&) = delete;

   private:
    MemoryMeter& meter_;
  };

  std::size_t held() const { return held_.load(std::memory_order_relaxed); }
  std::size_t peak() const { return peak_.load(std::memory_order_relaxed); }

  // For what a run hands over and leaves behind: from now on the meter
  // neither adds to the run's published figure nor reads its cap, both of
  // which end with the run.
  void Detach() {
    if (published_ != nullptr) published_->fetch_sub(held(), std::memory_order_relaxed);
    published_ = nullptr;
    cap_ = nullptr;
  }

 private:
  // Reads the cap once kResidentCheckBytes more were acquired.
  void CheckResident(std::size_t bytes);

  std::size_t budget_;
  std::atomic<std::size_t>* published_;
  const ResidentCap* cap_;
  // The process's resident bytes as the meter began: with what the meter
  // holds, what the process will hold once all of it is written.
  std::size_t resident_base_;
  std::atomic<std::size_t> since_check_{0};  // acquired since the cap was last read
  std::atomic<std::size_t> held_{0};
  std::atomic<std::size_t> peak_{0};
  int sharers_ = 0;  // SharedUse objects alive
};

// An append-only array in blocks of 64 KiB, so growing it never
// copies what it holds and never needs twice its size at once. The first
// block starts small and doubles up to full size; whatever is allocated is
// counted on the meter.
template <typename E>
class ChunkedArray {
 public:
  // Blocks of 64 KiB (4096 elements of the largest kind).
  static constexpr int kShift = 16 - (sizeof(E) >= 16  ? 4
                                      : sizeof(E) >= 8 ? 3
                                      : sizeof(E) >= 4 ? 2
                                      : sizeof(E) >= 2 ? 1
                                                       : 0);
  static constexpr std::size_t kChunk = std::size_t{1} << kShift;
  static constexpr std::size_t kMask = kChunk - 1;
  // Unused bytes that ShrinkToFit leaves in place: a small search's many
  // short lists would otherwise each be copied once more.
  static constexpr std::size_t kWorthShrinking = 1024;

  explicit ChunkedArray(MemoryMeter* meter) : meter_(meter) {}
  ~ChunkedArray() { Clear(); }
  ChunkedArray(const ChunkedArray&) = delete;
  ChunkedArray& operator=(const ChunkedArray&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  E operator[](std::size_t i) const {
    assert(i < size_);
    return chunks_[i >> kShift][i & kMask];
  }
  // Element i in memory; the elements after it up to the next multiple of
  // kChunk follow it there.
  const E* At(std::size_t i) const {
    assert(i < size_);
    return chunks_[i >> kShift].get() + (i & kMask);
  }

  // Reads the array front to back without indexing each element.
  class Reader {
   public:
    explicit Reader(const ChunkedArray& array) : array_(array) {}
    // Starts at element `first`.
    Reader(const ChunkedArray& array, std::size_t first) : array_(array), chunk_(first >> kShift) {
      if (first >= array.size_) return;
      Load();
      cursor_ += first & kMask;
    }
    E Next() {
      if (cursor_ == end_) Load();
      return *cursor_++;
    }

   private:
    void Load() {
      const std::size_t begin = chunk_ << kShift;
      cursor_ = array_.chunks_[chunk_].get();
      end_ = cursor_ + std::min(kChunk, array_.size_ - begin);
      ++chunk_;
    }
    const ChunkedArray& array_;
    std::size_t chunk_ = 0;
    const E* cursor_ = nullptr;
    const E* end_ = nullptr;
  };

  void push_back(E value) {
    if (cursor_ == chunk_end_) Grow();
    *cursor_++ = value;
    ++size_;
  }

  // Appends values[0..count).
  void Append(const E* values, std::size_t count) {
    // A first block still growing goes straight to the size that holds
    // them, rather than doubling step by step and copying each time.
    if (chunks_.size() <= 1 && last_capacity_ < kChunk &&
        size_ + count > last_capacity_) {
      const std::size_t capacity = std::min(kChunk, std::bit_ceil(std::max<std::size_t>(16, size_ + count)));
      if (chunks_.empty()) {
        Start(capacity);
      } else {
        Resize(capacity);
      }
    }
    while (count > 0) {
      if (cursor_ == chunk_end_) Grow();
      const std::size_t part = std::min(count, static_cast<std::size_t>(chunk_end_ - cursor_));
      for (std::size_t i = 0; i < part; ++i) cursor_[i] = values[i];
      cursor_ += part;
      size_ += part;
      values += part;
      count -= part;
    }
  }

  void Swap(ChunkedArray& other) noexcept {
    std::swap(meter_, other.meter_);
    chunks_.swap(other.chunks_);
    std::swap(table_bytes_, other.table_bytes_);
    std::swap(size_, other.size_);
    std::swap(last_capacity_, other.last_capacity_);
    std::swap(cursor_, other.cursor_);
    std::swap(chunk_end_, other.chunk_end_);
  }

  // Gives back the unused end of the last block, unless it is too small
  // to be worth a copy; the array is complete.
  void ShrinkToFit() {
    if (chunks_.empty()) return;
    const std::size_t used = size_ - ((chunks_.size() - 1) << kShift);
    if ((last_capacity_ - used) * sizeof(E) < kWorthShrinking) return;
    Resize(used);
  }

  void Clear() {
    for (auto& chunk : chunks_) chunk.reset();
    if (!chunks_.empty()) {
      meter_->Release(((chunks_.size() - 1) * kChunk + last_capacity_) * sizeof(E));
    }
    meter_->Release(table_bytes_);
    chunks_.clear();
    table_bytes_ = 0;
    size_ = 0;
    last_capacity_ = 0;
    cursor_ = chunk_end_ = nullptr;
  }

 private:
  void Grow() {
    if (!chunks_.empty() && last_capacity_ < kChunk) {
      Resize(std::min(kChunk, std::max<std::size_t>(16, last_capacity_ * 2)));
      return;
    }
    Start(chunks_.empty() ? 16 : kChunk);
  }

  // Adds a block of `capacity` elements and writes on in it.
  void Start(std::size_t capacity) {
    if (chunks_.size() == chunks_.capacity()) ReserveTable();
    meter_->Acquire(capacity * sizeof(E));
    chunks_.emplace_back(new E[capacity]);
    last_capacity_ = capacity;
    cursor_ = chunks_.back().get();
    chunk_end_ = cursor_ + capacity;
  }

  // Moves the last block to a block of `capacity` elements.
  void Resize(std::size_t capacity) {
    const std::size_t used = size_ - ((chunks_.size() - 1) << kShift);
    meter_->Acquire(capacity * sizeof(E));
    std::unique_ptr<E[]> block(new E[capacity]);
    std::copy_n(chunks_.back().get(), used, block.get());
    chunks_.back() = std::move(block);
    meter_->Release(last_capacity_ * sizeof(E));
    last_capacity_ = capacity;
    cursor_ = chunks_.back().get() + used;
    chunk_end_ = chunks_.back().get() + capacity;
  }

  void ReserveTable() {
    const std::size_t capacity = std::max<std::size_t>(4, chunks_.capacity() * 2);
    const std::size_t bytes = capacity * sizeof(std::unique_ptr<E[]>);
    meter_->Acquire(bytes);
    chunks_.reserve(capacity);
    meter_->Release(table_bytes_);
    table_bytes_ = bytes;
  }

  MemoryMeter* meter_;
  BlockTable<E> chunks_;
  std::size_t table_bytes_ = 0;  // of a table grown out of place
  std::size_t size_ = 0;
  std::size_t last_capacity_ = 0;   // of the last block; the others are full
  E* cursor_ = nullptr;
  E* chunk_end_ = nullptr;
};

// The chains of one length L (2 to 24).
template <typename T>
struct Level {
  static constexpr std::size_t kMarkEvery = 32;

  explicit Level(MemoryMeter* meter) : last(meter), counts(meter), marks(meter) {}

  void ShrinkToFit() {
    last.ShrinkToFit();
    counts.ShrinkToFit();
    marks.ShrinkToFit();
  }

  ChunkedArray<T> last;               // last word of each chain, in list order
  ChunkedArray<T> counts;             // per chain of length L-1: its children here
  ChunkedArray<std::uint64_t> marks;  // per 32 parents: the first child's index
};

// Fills a level parent by parent. The children and counts go to local
// buffers first and reach the level a block at a time, so the loop that
// tests pairs writes plain memory.
template <typename T>
class LevelBuilder {
 public:
  static constexpr std::size_t kDefaultBlock = 4096;

  // `most_children`: the most children any parent can have. `block`: how
  // many children and counts are buffered before they reach the level.
  // `first_parent`: the index of the first parent among all of the level
  // below, when this builder fills a share of a level that another builder
  // fills the start of; the marks then hold child indices counted from the
  // share's first child.
  LevelBuilder(Level<T>& level, MemoryMeter& meter, std::size_t most_children, std::size_t block = kDefaultBlock,
               std::size_t first_parent = 0)
      : level_(level),
        meter_(meter),
        block_(block),
        first_parent_(first_parent),
        bytes_(BufferSize(most_children, block) * sizeof(T)),
        // Children first, then counts, in one allocation.
        buffer_((meter_.Acquire(bytes_), new T[BufferSize(most_children, block)])),
        children_(buffer_.get()),
        counts_(buffer_.get() + block + most_children) {}
  ~LevelBuilder() {
    buffer_.reset();
    meter_.Release(bytes_);
  }
  LevelBuilder(const LevelBuilder&) = delete;
  LevelBuilder& operator=(const LevelBuilder&) = delete;

  // Where the next parent's children are to be written; there is room for
  // `most_children` of them.
  T* Slots() {
    if (child_fill_ >= block_ || count_fill_ == block_) Flush();
    return children_ + child_fill_;
  }
  // The parent whose children were written at Slots() has `count` of them.
  void Close(std::size_t count) {
    child_fill_ += count;
    counts_[count_fill_++] = Narrow<T>(count);
  }
  // Moves what is buffered to the level; call once the last parent is closed.
  void Flush() {
    std::size_t child_index = level_.last.size();
    const std::size_t first_parent = first_parent_ + level_.counts.size();
    for (std::size_t j = 0; j < count_fill_; ++j) {
      if ((first_parent + j) % Level<T>::kMarkEvery == 0) level_.marks.push_back(child_index);
      child_index += Value(counts_[j]);
    }
    level_.last.Append(children_, child_fill_);
    level_.counts.Append(counts_, count_fill_);
    child_fill_ = 0;
    count_fill_ = 0;
  }

 private:
  // The elements the buffer holds.
  static std::size_t BufferSize(std::size_t most_children, std::size_t block) { return 2 * block + most_children; }

  Level<T>& level_;
  MemoryMeter& meter_;
  std::size_t block_;
  std::size_t first_parent_;
  std::size_t bytes_;              // of buffer_
  std::unique_ptr<T[]> buffer_;
  T* children_;
  T* counts_;
  std::size_t child_fill_ = 0;
  std::size_t count_fill_ = 0;
};

// The lists of one run, from length 2 up to the longest kept.
template <typename T>
struct Levels {
  explicit Levels(MemoryMeter* meter_in, std::size_t words) : meter(meter_in), word_count(words) {}

  Level<T>& Add() { return *levels.emplace_back(std::make_unique<Level<T>>(meter)); }
  void DropLast() { levels.pop_back(); }
  // Chains of `length` words.
  const Level<T>& At(int length) const {
    assert(length >= 2 && length <= longest());
    return *levels[static_cast<std::size_t>(length - 2)];
  }
  Level<T>& At(int length) {
    assert(length >= 2 && length <= longest());
    return *levels[static_cast<std::size_t>(length - 2)];
  }
  int longest() const { return levels.empty() ? 0 : static_cast<int>(levels.size()) + 1; }

  MemoryMeter* meter;
  std::size_t word_count;
  std::vector<std::unique_ptr<Level<T>>> levels;
};

// Visits the chains of `length` words in list order. Before descending into
// a chain of fewer words that has children, `enter(word)` is called with its
// last word, and `leave(word)` once all its children are visited; `leaf(i,
// words)` gets every chain of `length` words with its index and its words.
// A leaf returning false ends the walk, which then returns false.
//
// The walk reads every level front to back, once: the children of a chain
// follow each other, so one position per level is all it needs.
template <typename T, typename Enter, typename Leave, typename Leaf>
bool WalkChains(const Levels<T>& all, int length, Enter&& enter, Leave&& leave, Leaf&& leaf) {
  std::array<std::size_t, kMaxChainLength + 1> next{};  // next index per depth
  std::array<std::size_t, kMaxChainLength + 1> left{};  // children still to visit per depth
  std::array<int, kMaxChainLength> words{};
  left[1] = all.word_count;
  int depth = 1;
  const Level<T>& deepest = all.At(length);
  for (;;) {
    if (left[depth] == 0) {
      if (depth == 1) return true;
      --depth;
      leave(words[static_cast<std::size_t>(depth - 1)]);
      continue;
    }
    if (depth == length) {
      // All siblings at the deepest level in one go.
      const std::size_t count = left[depth];
      left[depth] = 0;
      for (std::size_t t = 0; t < count; ++t) {
        const std::size_t i = next[depth]++;
        words[static_cast<std::size_t>(length - 1)] = static_cast<int>(Value(deepest.last[i]));
        if (!leaf(i, words.data())) return false;
      }
      continue;
    }
    --left[depth];
    const std::size_t i = next[depth]++;
    const int word = static_cast<int>(depth == 1 ? i : Value(all.At(depth).last[i]));
    const std::size_t children = Value(all.At(depth + 1).counts[i]);
    if (children == 0) continue;
    words[static_cast<std::size_t>(depth - 1)] = word;
    enter(word);
    ++depth;
    left[depth] = children;
  }
}

// The chain lists of one run with the meter they are counted on, which
// growth builds and its output walk reads.
template <typename T>
struct StorageOf {
  StorageOf(std::size_t budget, std::size_t word_count, std::atomic<std::size_t>* published = nullptr,
            const ResidentCap* cap = nullptr)
      : meter(budget, published, cap), levels(&meter, word_count) {}

  MemoryMeter meter;  // declared first: the levels release into it
  Levels<T> levels;
};

}  // namespace kototsuna::chain_storage
