// What the walk over class chains keeps for each length at once: the next words being walked and the builder of the length's list.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "internal/chain_storage.h"
#include "internal/walk_candidates.h"

namespace kototsuna::chain_storage {

// The walk descends one length at a time and keeps, at every length, the
// candidates still to be entered and an open builder. All lengths share
// one array of candidates and one array of builder buffers: a small
// search walks a few chains through eighteen or so lengths, and would
// otherwise spend much of its time allocating for each.
//
// A chain's candidates are distinct words (each child extends it by a
// different class), so `words` places are room enough at each length.
template <typename T>
class WalkLengths {
 public:
  // For chains of 2 to `longest` words, written to `lists`.
  WalkLengths(Levels<T>& lists, MemoryMeter& meter, int longest)
      : meter_(meter),
        words_(lists.word_count),
        lengths_(static_cast<std::size_t>(longest) + 1),
        buffer_size_(LevelBuilder<T>::BufferSize(words_, kBlock)),
        bytes_(lengths_ * (words_ * sizeof(WalkCandidate) + buffer_size_ * sizeof(T))),
        candidates_((meter_.Acquire(bytes_), new WalkCandidate[lengths_ * words_])),
        buffers_(new T[lengths_ * buffer_size_]),
        builders_(new std::optional<LevelBuilder<T>>[lengths_]) {
    for (int length = 2; length <= longest; ++length) {
      const auto at = static_cast<std::size_t>(length);
      builders_[at].emplace(lists.At(length), meter_, words_, kBlock, buffers_.get() + at * buffer_size_);
    }
  }
  ~WalkLengths() {
    builders_.reset();
    buffers_.reset();
    candidates_.reset();
    meter_.Release(bytes_);
  }
  WalkLengths(const WalkLengths&) = delete;
  WalkLengths& operator=(const WalkLengths&) = delete;

  // Room for the candidates to come after a chain of `length` words.
  WalkCandidate* CandidatesAfter(int length) { return candidates_.get() + static_cast<std::size_t>(length) * words_; }
  // The builder of chains of `length` words, 2 or more.
  LevelBuilder<T>& Builder(int length) { return *builders_[static_cast<std::size_t>(length)]; }
  // Moves what every builder holds to its list.
  void Flush() {
    for (std::size_t at = 2; at < lengths_; ++at) builders_[at]->Flush();
  }

 private:
  // Small blocks: a builder per length is open at once.
  static constexpr std::size_t kBlock = 256;

  MemoryMeter& meter_;
  const std::size_t words_;
  const std::size_t lengths_;  // places by length, 0 and 1 unused by builders
  const std::size_t buffer_size_;
  const std::size_t bytes_;
  std::unique_ptr<WalkCandidate[]> candidates_;
  std::unique_ptr<T[]> buffers_;
  std::unique_ptr<std::optional<LevelBuilder<T>>[]> builders_;
};

}  // namespace kototsuna::chain_storage
