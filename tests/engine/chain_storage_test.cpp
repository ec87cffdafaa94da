// The containers growth keeps chains in: the chunked array, levels of
// chains by their last word, the kept longest chains and the state index.
#include "internal/chain_storage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "internal/kept_chains.h"
#include "internal/state_levels.h"

namespace kototsuna::chain_storage {
namespace {

// Drives each container directly and compares it with contents written out by hand or built beside
// it in a plain vector. Memory is counted against a budget, large here so that it plays no part
// except in the test that sets a small one. Chains go in through a builder and are read back by
// walking or by number, while the state index hands out numbers that are positions in the level it
// is called with.
constexpr std::size_t kLargeBudget = std::size_t{1} << 30;

TEST(ChunkedArrayTest, HoldsWhatIsAppendedAcrossBlocks) {
  MemoryMeter meter(kLargeBudget);
  {
    // The inner scope destroys the array before the meter is read for the last time, so the final
    // check covers what the destructor gives back.
    ChunkedArray<std::uint32_t> array(&meter);
    const std::size_t chunk = ChunkedArray<std::uint32_t>::kChunk;
    // Single pushes, then runs that straddle block ends.
    for (std::uint32_t i = 0; i < 10; ++i) array.push_back(i);
    // Seven more than a chunk, so the run crosses a block end although it starts at index 10. Its
    // values go on from 10, so value and index agree until the last three elements, which repeat
    // 10, 11 and 12.
    std::vector<std::uint32_t> run(chunk + 7);
    for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<std::uint32_t>(10 + i);
    array.Append(run.data(), run.size());
    array.Append(run.data(), 3);
    const std::size_t total = 10 + run.size() + 3;
    ASSERT_EQ(array.size(), total);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < 10; ++i) expected.push_back(i);
    expected.insert(expected.end(), run.begin(), run.end());
    expected.insert(expected.end(), run.begin(), run.begin() + 3);
    for (std::size_t i = 0; i < total; ++i) ASSERT_EQ(array[i], expected[i]) << i;

    // Readers start at the front, inside a block, on both sides of the first multiple of the chunk
    // size and at the last element, where a single Next is left.
    for (const std::size_t first : {std::size_t{0}, std::size_t{5}, chunk - 1, chunk, total - 1}) {
      SCOPED_TRACE(first);
      ChunkedArray<std::uint32_t>::Reader reader(array, first);
      for (std::size_t i = first; i < total; ++i) ASSERT_EQ(reader.Next(), expected[i]) << i;
    }

    // Shrinking may move elements but must not change them, and the meter must still count at
    // least their bytes.
    array.ShrinkToFit();
    for (std::size_t i = 0; i < total; ++i) ASSERT_EQ(array[i], expected[i]) << i;
    EXPECT_GE(meter.held(), total * sizeof(std::uint32_t));
  }
  EXPECT_EQ(meter.held(), 0u);  // everything it counted, given back
}

TEST(ChunkedArrayTest, SwapExchangesContents) {
  MemoryMeter meter(kLargeBudget);
  ChunkedArray<std::uint8_t> a(&meter);
  ChunkedArray<std::uint8_t> b(&meter);
  a.push_back(1);
  a.push_back(2);
  b.push_back(9);
  a.Swap(b);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(b[1], 2);
  b.push_back(3);  // goes on where the swapped array left off
  EXPECT_EQ(b[2], 3);
}

TEST(ChunkedArrayTest, StaysWithinItsBudget) {
  // Room for the first block and one doubling, not for the second.
  MemoryMeter meter(1024);
  ChunkedArray<std::uint64_t> array(&meter);
  // 1024 bytes hold at most 128 of these 8-byte values, so 1000 pushes cannot all fit and one of
  // them has to throw.
  EXPECT_THROW(
      {
        for (std::uint64_t i = 0; i < 1000; ++i) array.push_back(i);
      },
      MemoryBudgetExceeded);
  EXPECT_LE(meter.held(), 1024u);
  EXPECT_GE(array.size(), 32u);  // what it could hold, kept
}

// The header's example: words りす 0, すずめ 1, めだか 2, かめ 3.
TEST(LevelsTest, FindChainsByTheirLastWordsAndCounts) {
  StorageOf<Cell8> storage(kLargeBudget, 4);
  // Each list has one entry per chain of the level before, in that level's order. The pairs are 0
  // 1, 1 2, 2 3 and 3 2, and only the first two go on, giving the triples 0 1 2 and 1 2 3.
  const std::vector<std::vector<std::vector<int>>> children = {
      {{1}, {2}, {3}, {2}},  // per word: the words that follow it
      {{2}, {3}, {}, {}},    // per pair
      {{3}, {}},             // per triple
  };
  for (const auto& per_parent : children) {
    Level<Cell8>& level = storage.levels.Add();
    LevelBuilder<Cell8> builder(level, storage.meter, 4);
    for (const auto& words : per_parent) {
      Cell8* slots = builder.Slots();
      for (std::size_t i = 0; i < words.size(); ++i) slots[i] = static_cast<Cell8>(words[i]);
      // Closed even when no word was written, since children are matched to parents by the order
      // of these calls.
      builder.Close(words.size());
    }
    builder.Flush();
  }
  // Three levels were added and the first holds pairs, so the longest chains have 4 words.
  EXPECT_EQ(storage.levels.longest(), 4);
  EXPECT_EQ(storage.levels.At(2).last.size(), 4u);
  ASSERT_EQ(storage.levels.At(4).last.size(), 1u);

  // Entered, by their last words, are the chains with children: 0, 0 1,
  // 0 1 2, 1, 1 2, 2 and 3.
  std::vector<int> entered;
  std::vector<std::array<int, 4>> visited;
  // The walk reports each chain of 4 words with its running number, and returning true lets it go
  // on.
  const bool completed = WalkChains(
      storage.levels, 4, [&entered](int word) { entered.push_back(word); }, [](int) {},
      [&visited](std::size_t i, const int* chain) {
        EXPECT_EQ(i, visited.size());
        visited.push_back({chain[0], chain[1], chain[2], chain[3]});
        return true;
      });
  EXPECT_TRUE(completed);
  EXPECT_EQ(entered, (std::vector<int>{0, 1, 2, 1, 2, 2, 3}));
  EXPECT_EQ(visited, (std::vector<std::array<int, 4>>{{0, 1, 2, 3}}));
}

TEST(KeptChainsTest, WritesEachChainByWhatItSharesAndReadsItBack) {
  MemoryMeter meter(kLargeBudget);
  KeptChainsBuilder<Cell8> builder(meter);
  KeptChainsBuilder<Cell8>::Path path{};
  // The header's example: 0 1 2, 0 2 1, 1 0 2.
  const std::vector<std::array<int, 3>> chains = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}};
  // How many leading words each chain has in common with the one before: 0 2 1 shares its 0 with 0
  // 1 2, and 1 0 2 shares nothing.
  const std::vector<int> shared = {0, 1, 0};
  for (std::size_t i = 0; i < chains.size(); ++i) {
    for (int j = 0; j < 3; ++j) path[static_cast<std::size_t>(j)] = static_cast<Cell8>(chains[i][j]);
    builder.Append(path, 3, shared[i], static_cast<Cell8>(chains[i][2]));
  }
  // Each chain is its shared count followed by the words after them: 0 then 0 1 2, 1 then 2 1, 0
  // then 1 0 2.
  const std::vector<int> expected_cells = {0, 0, 1, 2, 1, 2, 1, 0, 1, 0, 2};
  ASSERT_EQ(builder.size(), expected_cells.size());
  for (std::size_t i = 0; i < expected_cells.size(); ++i) {
    EXPECT_EQ(static_cast<int>(Value(builder.cells()[i])), expected_cells[i]) << "cell " << i;
  }

  const std::vector<KeptStretch> stretches = {{0, 0, 0, chains.size(), 0}};
  KeptChains<Cell8> kept(kLargeBudget, 2, 3, stretches, {&builder});
  EXPECT_EQ(builder.size(), 0u);  // taken over
  ASSERT_EQ(kept.size(), chains.size());
  for (std::size_t i = 0; i < chains.size(); ++i) {
    std::array<int, 3> words{};
    // Chain 1 was written without its first word, so reading it has to recover the 0 from chain 0.
    kept.WordsOf(i, words.data());
    EXPECT_EQ(words, chains[i]) << "chain " << i;
  }
}

TEST(KeptChainsTest, FindsChainsPastManyWrittenWhole) {
  // Siblings that differ in their last word, well past kWholeEvery.
  MemoryMeter meter(kLargeBudget);
  KeptChainsBuilder<Cell16> builder(meter);
  KeptChainsBuilder<Cell16>::Path path{};
  // Not a multiple of kWholeEvery, so the last chains form an incomplete group.
  constexpr std::size_t kChains = 5 * kWholeEvery + 3;
  path[0] = static_cast<Cell16>(7);
  for (std::size_t i = 0; i < kChains; ++i) {
    const auto last = static_cast<Cell16>(1000 + i);
    // The first chain has no predecessor to share with and goes in by Append; the siblings after
    // it pass just their new last word, with path[0] staying 7.
    if (i == 0) {
      builder.Append(path, 2, 0, last);
    } else {
      builder.AppendSibling(path, 2, last);
    }
  }
  KeptChains<Cell16> kept(kLargeBudget, 4, 2, {{0, 0, 0, kChains, 0}}, {&builder});
  ASSERT_EQ(kept.size(), kChains);
  // The first and last chains, both sides of the first kWholeEvery boundary, and one well inside a
  // later group.
  for (const std::size_t i : {std::size_t{0}, kWholeEvery - 1, kWholeEvery, 3 * kWholeEvery + 5, kChains - 1}) {
    std::array<int, 2> words{};
    kept.WordsOf(i, words.data());
    EXPECT_EQ(words, (std::array<int, 2>{7, static_cast<int>(1000 + i)})) << "chain " << i;
  }
  std::size_t visited = 0;
  // Last words rise by one from 1000, so the running count also checks that chains come in order
  // with none skipped or repeated.
  kept.ForEachChainWhile([&visited](const int* words) {
    EXPECT_EQ(words[1], static_cast<int>(1000 + visited));
    ++visited;
    return true;
  });
  EXPECT_EQ(visited, kChains);
}

TEST(StateIndexTest, FindsEachStateByItsLastClassAndUses) {
  MemoryMeter meter(kLargeBudget);
  StateLevel<1> level(meter);
  StateIndex<1> index(meter, 4, 300);
  using Set = ClassUses<1>;
  // Enough states to make the index grow several times.
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t last = 0; last < 300; ++last) {
    // Uses repeat every 60 states: 0, 60 and 120 have the same uses and differ only in their last
    // class, so the index must compare both.
    const Set set = Set::Empty().WithUse(last % 60, 0);
    numbers.push_back(index.FindOrAdd(level, last, set, StateIndex<1>::Hash(last, set)));
  }
  ASSERT_EQ(level.size(), 300u);
  for (std::uint32_t last = 0; last < 300; ++last) {
    const Set set = Set::Empty().WithUse(last % 60, 0);
    // Looking a state up again must return its first number and add nothing, and that number must
    // lead to its own entry in the level.
    EXPECT_EQ(index.FindOrAdd(level, last, set, StateIndex<1>::Hash(last, set)), numbers[last]);
    EXPECT_EQ(level.last[numbers[last]], last);
  }
  // The same uses with another last class, or other uses, are new states.
  const Set other = Set::Empty().WithUse(0, 0).WithUse(0, 1);
  // Numbers 0 to 299 are taken, so 300 shows that a new state was added although last class 0 is
  // already there.
  EXPECT_EQ(index.FindOrAdd(level, 0, other, StateIndex<1>::Hash(0, other)), 300u);
  // Entering states are found by class alone, apart from the others.
  EXPECT_EQ(index.FindOrAddEntering(level, 5, Set::Empty()), 301u);
  EXPECT_EQ(index.FindOrAddEntering(level, 5, Set::Empty()), 301u);

  // The numbers found so far are positions in `level`, so the index is reset before it serves
  // `next`. Numbering then restarts: the state that was 300 becomes 0, and the entering one 1.
  index.Reset(4);
  StateLevel<1> next(meter);
  EXPECT_EQ(index.FindOrAdd(next, 0, other, StateIndex<1>::Hash(0, other)), 0u);
  EXPECT_EQ(index.FindOrAddEntering(next, 5, Set::Empty()), 1u);
  EXPECT_EQ(next.size(), 2u);
}

}  // namespace
}  // namespace kototsuna::chain_storage
