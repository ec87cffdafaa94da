// The yardstick the engine is measured against: a plain depth-first enumeration of the same chains.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/search_limits.h"
#include "engine/word_table.h"

namespace kototsuna::bench {

// A bitset of the words in use and successors in ascending order; it keeps
// the chains of the deepest length reached (at most 24 words). A run may be
// given a deadline, so that a list it would take hours on costs only the cap.
class DepthFirst {
 public:
  using Clock = std::chrono::steady_clock;

  explicit DepthFirst(const WordTable& table) : n_(table.size()), used_((n_ + 63) / 64) {
    start_.assign(n_ + 1, 0);
    for (std::size_t a = 0; a < n_; ++a) {
      start_[a] = successors_.size();
      if (!table.TakesPart(a)) continue;
      for (std::size_t b = 0; b < n_; ++b) {
        if (b != a && table.TakesPart(b) && table[a].tail == table[b].head) {
          successors_.push_back(static_cast<std::uint16_t>(b));
        }
      }
    }
    start_[n_] = successors_.size();
  }

  // Enumerates every chain; true when done, false when `deadline` passed first.
  bool Run(Clock::time_point deadline = Clock::time_point::max()) {
    deadline_ = deadline;
    for (std::size_t a = 0; a < n_ && !capped_; ++a) {
      if (start_[a] == start_[a + 1]) continue;
      Visit(1, a);
    }
    return !capped_;
  }

  int deepest() const { return deepest_ >= 2 ? deepest_ : 0; }
  std::size_t count() const { return deepest() == 0 ? 0 : chains_.size() / static_cast<std::size_t>(deepest_); }
  std::string Key(std::size_t i, int width) const {
    std::string key;
    for (int j = 0; j < deepest_; ++j)
      key += SlotText(chains_[i * static_cast<std::size_t>(deepest_) + static_cast<std::size_t>(j)], width);
    return key;
  }

 private:
  void Visit(int depth, std::size_t word) {
    // The clock is read rarely enough to stay out of the measured time.
    if ((++visits_ & 0xFFFFF) == 0 && Clock::now() > deadline_) capped_ = true;
    if (capped_) return;
    path_[depth - 1] = static_cast<std::uint16_t>(word);
    if (depth > deepest_) {
      deepest_ = depth;
      chains_.clear();
    }
    if (depth == deepest_) chains_.insert(chains_.end(), path_, path_ + depth);
    if (depth == kMaxChainLength) return;
    used_[word / 64] |= std::uint64_t{1} << (word % 64);
    for (std::size_t p = start_[word]; p < start_[word + 1]; ++p) {
      const std::size_t next = successors_[p];
      if ((used_[next / 64] >> (next % 64) & 1) == 0) Visit(depth + 1, next);
    }
    used_[word / 64] &= ~(std::uint64_t{1} << (word % 64));
  }

  std::size_t n_;
  std::vector<std::uint64_t> used_;
  std::vector<std::size_t> start_;
  std::vector<std::uint16_t> successors_;
  std::uint16_t path_[kMaxChainLength] = {};
  int deepest_ = 0;
  std::vector<std::uint16_t> chains_;
  Clock::time_point deadline_ = Clock::time_point::max();
  std::uint64_t visits_ = 0;
  bool capped_ = false;
};

}  // namespace kototsuna::bench
