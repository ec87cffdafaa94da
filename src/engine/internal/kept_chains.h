// The longest chains as the walks keep them: each by what it shares with the one before.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/search_limits.h"
#include "internal/chain_storage.h"
#include "internal/narrow.h"

namespace kototsuna::chain_storage {

// Chains of one length in list order, each written as one cell with how
// many first words it shares with the chain before it, then its other
// words. Chains met one after the other by a depth-first walk mostly
// differ only in their last words, so a chain of 24 words takes a few
// cells, and a result of a few chains one allocation. A builder writes a
// chain whole (sharing nothing) once every kWholeEvery chains and
// remembers where, so that chain i is found by decoding at most
// kWholeEvery chains.
//
// Example, chains of three words 0 1 2, 0 2 1, 1 0 2 are written
// 0 0 1 2 | 1 2 1 | 0 1 0 2 (the first and the last whole).
constexpr std::size_t kWholeEvery = 32;

// What a builder wrote, handed on to the result without a copy.
template <typename T>
struct KeptCells {
  struct Free {
    void operator()(T* cells) const { std::free(cells); }
  };
  std::unique_ptr<T[], Free> cells;  // from realloc, so that growing may move no cell
  std::size_t capacity = 0;           // cells allocated
  // [k]: where chain (k + 1) kWholeEvery starts; it is written whole, as
  // is chain 0 at cell 0.
  std::vector<std::size_t> whole_at;
};

// Cells of chains in that form as a walk writes them, counted on a meter.
template <typename T>
class KeptChainsBuilder {
 public:
  // The chain being walked, with room past its end: Append copies a fixed
  // number of cells whatever the chain shares, which leaves the processor
  // no loop to mispredict.
  using Path = std::array<T, 2 * kMaxChainLength>;

  explicit KeptChainsBuilder(MemoryMeter& meter) : meter_(meter) {}
  ~KeptChainsBuilder() { meter_.Release(bytes()); }
  KeptChainsBuilder(const KeptChainsBuilder&) = delete;
  KeptChainsBuilder& operator=(const KeptChainsBuilder&) = delete;

  // Appends the chain of words[0..length-1) and `last`, whose first
  // `shared` words are those of the chain appended before (none for the
  // first, or after a Clear(), or where the chain before is another
  // builder's); words[length-1] is not read. The last word comes apart
  // because the walk has only just chosen it: a wide load over a cell
  // still being stored waits for the store.
  void Append(const Path& words, int length, int shared, T last) {
    if (count_ % kWholeEvery == 0 || size_ + 1 + kMaxChainLength > written_.capacity) [[unlikely]] {
      AppendPrepared(words, length, shared, last);
      return;
    }
    Write(words, length, shared, last);
  }
  // Appends a chain of `length` words that differs from the chain appended
  // before only in its last word, `last`; words[0..length-1) are read only
  // when it is to be written whole.
  void AppendSibling(const Path& words, int length, T last) {
    if (count_ % kWholeEvery == 0 || size_ + 1 + kMaxChainLength > written_.capacity) [[unlikely]] {
      AppendPrepared(words, length, length - 1, last);
      return;
    }
    T* out = written_.cells.get() + size_;
    out[0] = Narrow<T>(length - 1);
    out[1] = last;
    size_ += 2;
    ++count_;
  }
  // Drops every chain appended (the memory stays).
  void Clear() {
    size_ = 0;
    count_ = 0;
    written_.whole_at.clear();
  }

  std::size_t size() const { return size_; }    // cells
  std::size_t count() const { return count_; }  // chains
  const T* cells() const { return written_.cells.get(); }
  // Held on the meter.
  std::size_t bytes() const { return written_.capacity * sizeof(T) + whole_capacity_ * sizeof(std::size_t); }

  // Hands what was written over, counted on `to` from now on; the builder
  // is left empty. Throws MemoryBudgetExceeded, leaving it as it was, when
  // `to` cannot hold it.
  KeptCells<T> TakeCells(MemoryMeter& to) {
    const std::size_t bytes = this->bytes();
    to.Acquire(bytes);
    meter_.Release(bytes);
    KeptCells<T> taken = std::move(written_);
    written_ = KeptCells<T>{};
    whole_capacity_ = 0;
    size_ = 0;
    count_ = 0;
    return taken;
  }

 private:
  // Writes the chain after the `shared` words of the one before.
  void Write(const Path& words, int length, int shared, T last) {
    T* out = written_.cells.get() + size_;
    *out = Narrow<T>(shared);
    std::memcpy(out + 1, words.data() + shared, kMaxChainLength * sizeof(T));
    out[length - shared] = last;
    size_ += 1 + static_cast<std::size_t>(length - shared);
    ++count_;
  }
  // Append when it must first make room, or write the chain whole. Kept
  // out of Append, which the walks call for every chain kept: without a
  // call of its own there, Append saves no registers and is inlined.
  [[gnu::noinline]] void AppendPrepared(const Path& words, int length, int shared, T last) {
    Write(words, length, Prepare(shared), last);
  }
  // Makes room for one more chain, and notes where it starts if it is to
  // be written whole; returns what it may share.
  int Prepare(int shared) {
    if (size_ + 1 + kMaxChainLength > written_.capacity) Grow();
    if (count_ % kWholeEvery != 0) return shared;
    if (count_ > 0) {
      if (written_.whole_at.size() == written_.whole_at.capacity()) GrowWholes();
      written_.whole_at.push_back(size_);
    }
    return 0;
  }

  void GrowWholes() {
    const std::size_t capacity = std::max(std::size_t{16}, 2 * whole_capacity_);
    meter_.Acquire((capacity - whole_capacity_) * sizeof(std::size_t));
    try {
      written_.whole_at.reserve(capacity);
    } catch (...) {
      meter_.Release((capacity - whole_capacity_) * sizeof(std::size_t));
      throw;
    }
    whole_capacity_ = capacity;
  }

  // Doubles the cells. realloc, where a large block can be moved by the
  // page tables rather than copied.
  void Grow() {
    const std::size_t capacity = std::max(std::size_t{1024}, 2 * written_.capacity);
    meter_.Acquire((capacity - written_.capacity) * sizeof(T));
    void* grown = std::realloc(written_.cells.get(), capacity * sizeof(T));
    if (grown == nullptr) {
      meter_.Release((capacity - written_.capacity) * sizeof(T));
      throw std::bad_alloc();
    }
    static_cast<void>(written_.cells.release());
    written_.cells.reset(static_cast<T*>(grown));
    written_.capacity = capacity;
  }

  MemoryMeter& meter_;
  KeptCells<T> written_;
  std::size_t whole_capacity_ = 0;  // counted on the meter; reserve() may give more
  std::size_t size_ = 0;
  std::size_t count_ = 0;
};

// A stretch of one builder's chains that all begin alike (with one word,
// or one pair), to be put in list order with the others. Its first chain
// is written whole.
struct KeptStretch {
  std::size_t key;    // its place in list order among the stretches
  std::size_t begin;  // cell
  std::size_t first;  // the builder's index of its first chain
  std::size_t count;  // chains
  std::size_t builder;
};

// The result's storage: the chains the builders wrote, where they wrote
// them, read in the order of their stretches' keys.
template <typename T>
class KeptChains final : public ChainSet::Storage {
 public:
  // The chains of `length` words that `stretches` of `builders` hold,
  // taken over from the builders and counted on a meter of their own
  // within `budget`.
  KeptChains(std::size_t budget, int slot_width, int length, std::vector<KeptStretch> stretches,
             const std::vector<KeptChainsBuilder<T>*>& builders)
      : meter_(budget), slot_width_(slot_width), length_(length), stretches_(std::move(stretches)) {
    std::sort(stretches_.begin(), stretches_.end(),
              [](const KeptStretch& a, const KeptStretch& b) { return a.key < b.key; });
    first_.reserve(stretches_.size() + 1);
    for (const KeptStretch& stretch : stretches_) {
      first_.push_back(count_);
      count_ += stretch.count;
    }
    first_.push_back(count_);
    meter_.Acquire(stretches_.capacity() * sizeof(KeptStretch) + first_.capacity() * sizeof(std::size_t));
    parts_.reserve(builders.size());
    for (KeptChainsBuilder<T>* builder : builders) parts_.push_back(builder->TakeCells(meter_));
  }
  ~KeptChains() override = default;  // meter_ goes with what it counted
  KeptChains(const KeptChains&) = delete;
  KeptChains& operator=(const KeptChains&) = delete;

  std::size_t size() const override { return count_; }
  int length() const override { return length_; }
  int slot_width() const override { return slot_width_; }

  // Decodes from the last chain written whole at or before chain i: the
  // stretch's first, or its builder's last of every kWholeEvery.
  void WordsOf(std::size_t i, int* out) const override {
    const std::size_t s =
        static_cast<std::size_t>(std::upper_bound(first_.begin(), first_.end(), i) - first_.begin()) - 1;
    const KeptStretch& stretch = stretches_[s];
    const KeptCells<T>& part = parts_[stretch.builder];
    const std::size_t target = stretch.first + (i - first_[s]);
    std::size_t chain = target / kWholeEvery * kWholeEvery;
    std::size_t at;
    if (chain >= stretch.first) {
      at = chain == 0 ? 0 : part.whole_at[chain / kWholeEvery - 1];
    } else {
      chain = stretch.first;
      at = stretch.begin;
    }
    for (; chain <= target; ++chain) at = Decode(part.cells.get(), at, out);
  }

  bool ForEachChainWhile(const std::function<bool(const int* words)>& visit) const override {
    std::array<int, kMaxChainLength> words{};
    for (const KeptStretch& stretch : stretches_) {
      const T* cells = parts_[stretch.builder].cells.get();
      std::size_t at = stretch.begin;
      for (std::size_t chain = 0; chain < stretch.count; ++chain) {
        at = Decode(cells, at, words.data());
        if (!visit(words.data())) return false;
      }
    }
    return true;
  }

  std::size_t HeldBytes() const override { return meter_.held(); }

 private:
  // Overwrites in `words` what the chain at `at` does not share with the
  // one before; returns where the next chain starts.
  std::size_t Decode(const T* cells, std::size_t at, int* words) const {
    const std::size_t shared = Value(cells[at++]);
    for (std::size_t j = shared; j < static_cast<std::size_t>(length_); ++j) {
      words[j] = static_cast<int>(Value(cells[at++]));
    }
    return at;
  }

  MemoryMeter meter_;
  int slot_width_;
  int length_;
  std::size_t count_ = 0;
  std::vector<KeptStretch> stretches_;  // in key order
  std::vector<std::size_t> first_;      // per stretch: the index of its first chain; then count_
  std::vector<KeptCells<T>> parts_;     // per builder
};

}  // namespace kototsuna::chain_storage
