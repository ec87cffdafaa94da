// Words that can stand in for each other in any chain: same head, same tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/word_table.h"

namespace kototsuna {

// The run's words grouped into classes of interchangeable words: two words
// that take part in pairs belong to one class when their head and their
// tail are equal (after folding, when the run folds). Swapping two words of
// one class turns a chain into another chain, so growth can extend chains
// of classes and count the word chains each stands for.
//
// Classes are numbered in the order of their first word. A class may follow
// a class whose tail is its head; a class may follow itself only when it
// has two words or more (a word never follows itself).
//
// Example, words 0 すいか 1 かめ 2 すし 3 かもめ 4 めだか: classes
// {0} す-か, {1, 3} か-め, {2} す-し, {4} め-か. The class か-め follows
// め-か, and a chain of classes か-め め-か か-め stands for 2 × 1 × 1 = 2
// word chains (1 4 3 and 3 4 1).
class WordClasses {
 public:
  static constexpr std::uint32_t kNoClass = 0xFFFFFFFFu;

  explicit WordClasses(const WordTable& table);

  std::size_t size() const { return member_start_.size() - 1; }
  // The class of word w; kNoClass for a word too short to take part.
  std::uint32_t ClassOf(std::size_t w) const { return class_of_[w]; }
  // Class c's words, ascending: Members(c)[0 .. SizeOf(c)).
  const std::uint32_t* Members(std::size_t c) const { return members_.data() + member_start_[c]; }
  std::size_t SizeOf(std::size_t c) const { return member_start_[c + 1] - member_start_[c]; }
  // The classes that may follow class c, ascending:
  // Successors(c)[0 .. SuccessorCount(c)).
  const std::uint32_t* Successors(std::size_t c) const { return successors_.data() + successor_start_[c]; }
  std::size_t SuccessorCount(std::size_t c) const { return successor_start_[c + 1] - successor_start_[c]; }
  // Links between classes in all.
  std::size_t LinkCount() const { return successors_.size(); }
  // Bytes held, for the run's memory budget.
  std::size_t HeldBytes() const;

 private:
  std::vector<std::uint32_t> class_of_;
  std::vector<std::uint32_t> members_;
  std::vector<std::size_t> member_start_;
  std::vector<std::uint32_t> successors_;
  std::vector<std::size_t> successor_start_;
};

}  // namespace kototsuna
