// The longest chains as depth-first enumeration keeps them: each by what it shares with the one before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/search_texts.h"
#include "internal/chain_storage.h"

namespace kototsuna::chain_storage {

// Chains of one length in list order, each written as one cell with how
// many first words it shares with the chain before it, then its other
// words. Chains met one after the other by a depth-first walk mostly
// differ only in their last words, so a chain of 24 words takes a few
// bytes. Whoever writes them writes a chain whole (sharing nothing) at
// least once every kWhole chains, so that chain i is found by decoding
// fewer than 2 kWhole chains from the last whole one before it.
//
// Example, chains of three words 0 1 2, 0 2 1, 1 0 2 are written
// 0 0 1 2 | 1 2 1 | 0 1 0 2 (the first and the last whole).
class KeptChains final : public ChainSet::Storage {
 public:
  static constexpr std::size_t kWhole = 32;

  // Takes over `cells` (`size` of them in use) holding `count` chains of
  // `length` words, counted on a meter of its own within `budget`.
  KeptChains(std::size_t budget, int slot_width, int length, std::size_t count, std::unique_ptr<Cell8[]> cells,
             std::size_t size)
      : meter_(budget), slot_width_(slot_width), length_(length), count_(count), cells_(std::move(cells)) {
    const std::size_t marks = (count + kWhole - 1) / kWhole;
    bytes_ = size * sizeof(Cell8) + marks * sizeof(Whole);
    meter_.Acquire(bytes_);
    whole_before_.reserve(marks);
    std::size_t at = 0;
    Whole last{};
    for (std::size_t i = 0; i < count; ++i) {
      if (Value(cells_[at]) == 0) last = {i, at};
      if (i % kWhole == 0) whole_before_.push_back(last);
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
    const Whole& whole = whole_before_[i / kWhole];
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

  MemoryMeter meter_;
  std::size_t bytes_ = 0;
  int slot_width_;
  int length_;
  std::size_t count_;
  std::unique_ptr<Cell8[]> cells_;
  // A chain written whole: its index, and where it starts.
  struct Whole {
    std::size_t chain;
    std::size_t at;
  };
  std::vector<Whole> whole_before_;  // for every kWhole-th chain, the last whole one at or before it
};

}  // namespace kototsuna::chain_storage
