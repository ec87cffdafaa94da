// The longest chains as the depth-first walks keep them: each by what it shares with the one before.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/search_texts.h"
#include "internal/chain_storage.h"

namespace kototsuna::chain_storage {

// Chains of one length in list order, each written as one cell with how
// many first words it shares with the chain before it, then its other
// words. Chains met one after the other by a depth-first walk mostly
// differ only in their last words, so a chain of 24 words takes a few
// cells, and a result of a few chains one allocation. A chain is written
// whole (sharing nothing) at least once every kWhole chains, so that chain
// i is found by decoding fewer than 2 kWhole chains from the last whole
// one before it.
//
// Example, chains of three words 0 1 2, 0 2 1, 1 0 2 are written
// 0 0 1 2 | 1 2 1 | 0 1 0 2 (the first and the last whole).
constexpr std::size_t kWholeEvery = 32;

// Cells of chains in that form as a walk writes them, counted on a meter.
template <typename T>
class KeptChainsBuilder {
 public:
  explicit KeptChainsBuilder(MemoryMeter& meter) : meter_(meter) {}
  ~KeptChainsBuilder() { meter_.Release(capacity_ * sizeof(T)); }
  KeptChainsBuilder(const KeptChainsBuilder&) = delete;
  KeptChainsBuilder& operator=(const KeptChainsBuilder&) = delete;

  // Appends the chain words[0..length), whose first `shared` words are
  // those of the chain appended before (none for the first, or after a
  // Clear(), or where the chain before is another builder's).
  void Append(const T* words, int length, int shared) {
    if (count_ % kWholeEvery == 0) shared = 0;
    const std::size_t need = size_ + 1 + static_cast<std::size_t>(length - shared);
    if (need > capacity_) Grow(need);
    T* out = cells_.get() + size_;
    *out++ = static_cast<T>(shared);
    for (int j = shared; j < length; ++j) *out++ = words[j];
    size_ = need;
    ++count_;
  }
  // Drops every chain appended (the memory stays).
  void Clear() {
    size_ = 0;
    count_ = 0;
  }

  std::size_t size() const { return size_; }    // cells
  std::size_t count() const { return count_; }  // chains
  const T* cells() const { return cells_.get(); }
  std::size_t bytes() const { return capacity_ * sizeof(T); }  // held on the meter

 private:
  void Grow(std::size_t need) {
    const std::size_t capacity = std::max({need, std::size_t{256}, 2 * capacity_});
    meter_.Acquire(capacity * sizeof(T));
    std::unique_ptr<T[]> grown(new T[capacity]);
    std::copy_n(cells_.get(), size_, grown.get());
    cells_ = std::move(grown);
    meter_.Release(capacity_ * sizeof(T));
    capacity_ = capacity;
  }

  MemoryMeter& meter_;
  std::unique_ptr<T[]> cells_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
};

// A stretch of one builder's chains that all begin alike (with one word,
// or one pair), to be put in list order with the others by Gather.
struct KeptStretch {
  std::size_t key;  // its place in list order among the stretches
  std::size_t begin;
  std::size_t end;  // cells
  std::size_t count;
  std::size_t builder;  // which of the builders given to Gather
};

// The result's storage: the chains held in that form.
template <typename T>
class KeptChains final : public ChainSet::Storage {
 public:
  // The chains of `length` words that `stretches` of `builders` hold, put
  // in the order of their keys (each stretch's first chain written whole),
  // counted on a meter of its own within `budget`.
  KeptChains(std::size_t budget, int slot_width, int length, std::vector<KeptStretch> stretches,
             const std::vector<const KeptChainsBuilder<T>*>& builders)
      : meter_(budget), slot_width_(slot_width), length_(length) {
    std::sort(stretches.begin(), stretches.end(),
              [](const KeptStretch& a, const KeptStretch& b) { return a.key < b.key; });
    std::size_t size = 0;
    for (const KeptStretch& stretch : stretches) {
      size += stretch.end - stretch.begin;
      count_ += stretch.count;
    }
    const std::size_t marks = (count_ + kWholeEvery - 1) / kWholeEvery;
    bytes_ = size * sizeof(T) + marks * sizeof(Whole);
    meter_.Acquire(bytes_);
    cells_.reset(new T[std::max<std::size_t>(size, 1)]);
    T* out = cells_.get();
    for (const KeptStretch& stretch : stretches) {
      const T* from = builders[stretch.builder]->cells();
      out = std::copy(from + stretch.begin, from + stretch.end, out);
    }
    whole_before_.reserve(marks);
    std::size_t at = 0;
    Whole last{};
    for (std::size_t i = 0; i < count_; ++i) {
      if (Value(cells_[at]) == 0) last = {i, at};
      if (i % kWholeEvery == 0) whole_before_.push_back(last);
      at += 1 + static_cast<std::size_t>(length) - Value(cells_[at]);
    }
  }
  ~KeptChains() override { meter_.Release(bytes_); }
  KeptChains(const KeptChains&) = delete;
  KeptChains& operator=(const KeptChains&) = delete;

  std::size_t size() const override { return count_; }
  int length() const override { return length_; }
  int slot_width() const override { return slot_width_; }

  void WordsOf(std::size_t i, int* out) const override {
    const Whole& whole = whole_before_[i / kWholeEvery];
    std::size_t at = whole.at;
    for (std::size_t chain = whole.chain; chain <= i; ++chain) at = Decode(at, out);
  }

  bool ForEachChainWhile(const std::function<bool(const int* words)>& visit) const override {
    std::array<int, kMaxChainLength> words{};
    std::size_t at = 0;
    for (std::size_t chain = 0; chain < count_; ++chain) {
      at = Decode(at, words.data());
      if (!visit(words.data())) return false;
    }
    return true;
  }

  std::size_t HeldBytes() const override { return meter_.held(); }

 private:
  // Overwrites in `words` what the chain at `at` does not share with the
  // one before; returns where the next chain starts.
  std::size_t Decode(std::size_t at, int* words) const {
    const std::size_t shared = Value(cells_[at++]);
    for (std::size_t j = shared; j < static_cast<std::size_t>(length_); ++j) {
      words[j] = static_cast<int>(Value(cells_[at++]));
    }
    return at;
  }

  // A chain written whole: its index, and where it starts.
  struct Whole {
    std::size_t chain;
    std::size_t at;
  };

  MemoryMeter meter_;
  std::size_t bytes_ = 0;
  int slot_width_;
  int length_;
  std::size_t count_ = 0;
  std::unique_ptr<T[]> cells_;
  std::vector<Whole> whole_before_;  // for every kWholeEvery-th chain, the last whole one at or before it
};

}  // namespace kototsuna::chain_storage
