// The stages before growth: the class graph as pairs, its strongly
// connected groups, and where each class's uses lie in its group's set.
#include "internal/class_groups.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/word_classes.h"
#include "engine/word_table.h"
#include "internal/class_pairs.h"
#include "internal/strategy_chooser.h"
#include "internal/use_layout.h"
#include "support/shift_jis_text.h"
#include "support/unit_lists.h"

namespace kototsuna::chain_storage {
namespace {

using testing::KanjiUnit;
using testing::SjisList;

// The stages run over one list, as growth runs them.
struct Stages {
  explicit Stages(const std::vector<std::string>& items)
      : table(items, EndRules{}),
        classes(table),
        meter(std::size_t{1} << 30),
        pairs(meter),
        groups(meter),
        layout(meter),
        sizes(meter) {
    pairs.Index(classes);
    groups.Find(pairs);
    sizes.Assign(classes.size(), 0);
    for (std::size_t c = 0; c < classes.size(); ++c) sizes[c] = static_cast<std::uint32_t>(classes.SizeOf(c));
    layout.PlaceClasses(groups, sizes);
  }

  WordTable table;
  WordClasses classes;
  MemoryMeter meter;
  ClassPairs pairs;
  ClassGroups groups;
  UseLayout layout;
  MeteredVector<std::uint32_t> sizes;
};

TEST(ClassPairsTest, HoldsEachClassesFollowersInOrder) {
  // Classes す-か, か-め (two words), す-し, め-か.
  const Stages stages(SjisList({"すいか", "かめ", "すし", "かもめ", "めだか"}));
  const ClassPairs& pairs = stages.pairs;
  ASSERT_EQ(pairs.classes(), 4u);
  const std::vector<std::vector<std::uint16_t>> followers = {{1}, {3}, {}, {1}};
  for (std::size_t a = 0; a < followers.size(); ++a) {
    SCOPED_TRACE(a);
    ASSERT_EQ(pairs.count[a], followers[a].size());
    ASSERT_EQ(pairs.start[a + 1] - pairs.start[a], followers[a].size());
    for (std::size_t i = 0; i < followers[a].size(); ++i)
      EXPECT_EQ(pairs.follower[pairs.start[a] + i], followers[a][i]);
  }
  EXPECT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs.most, 1u);
}

TEST(ClassGroupsTest, GroupsClassesThatReachEachOther) {
  const struct {
    const char* name;
    std::vector<std::string> words;
    // Per class: an index of its group among the list's groups, as met
    // in class order, and whether it can come back in a chain.
    std::vector<int> group;
    std::vector<int> cyclic;
  } cases[] = {
      {"one ring", {"しか", "かし", "した", "たし", "しま", "まし"}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
      {"a pair of classes on a cycle", {"すいか", "かめ", "すし", "かもめ", "めだか"}, {0, 1, 2, 1}, {0, 1, 0, 1}},
      {"a class of two words follows itself", {"かたか", "かのか", "かに"}, {0, 1}, {1, 0}},
      {"one word never follows itself", {"かか", "かに"}, {0, 1}, {0, 0}},
      {"a path, no cycle", {"あい", "いう", "うえ"}, {0, 1, 2}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Stages stages(SjisList(c.words));
    const ClassGroups& groups = stages.groups;
    ASSERT_EQ(groups.group.size(), c.group.size());
    std::vector<std::uint32_t> seen;  // group numbers, as first met
    for (std::size_t k = 0; k < c.group.size(); ++k) {
      const std::uint32_t g = groups.group[k];
      ASSERT_LT(g, groups.count);
      std::size_t index = 0;
      while (index < seen.size() && seen[index] != g) ++index;
      if (index == seen.size()) seen.push_back(g);
      EXPECT_EQ(static_cast<int>(index), c.group[k]) << "class " << k;
      EXPECT_EQ(groups.cyclic[k], c.cyclic[k]) << "class " << k;
    }
    EXPECT_EQ(groups.count, seen.size());
  }
}

TEST(ClassGroupsTest, AGroupComesAfterEveryGroupItReaches) {
  const Stages stages(testing::RandomUnitWords(300, 60, 7));
  const ClassPairs& pairs = stages.pairs;
  const ClassGroups& groups = stages.groups;
  for (std::size_t a = 0; a < pairs.classes(); ++a) {
    for (std::size_t p = pairs.start[a]; p < pairs.start[a + 1]; ++p) {
      EXPECT_GE(groups.group[a], groups.group[pairs.follower[p]]) << a << " → " << pairs.follower[p];
    }
  }
}

// `count` words from `head` to `tail` that differ in between: one class.
void AddClass(std::vector<std::string>& items, int head, int tail, int count) {
  for (int i = 0; i < count; ++i)
    items.push_back(KanjiUnit(head) + KanjiUnit(100 + static_cast<int>(items.size())) + KanjiUnit(tail));
}

TEST(UseLayoutTest, RunsOfBitsStayInOneSixtyFourBitWord) {
  // One ring of three classes: 30 words (24 bits, the most a chain can
  // use), 24 words and 5 words, and a class outside the ring.
  std::vector<std::string> items;
  AddClass(items, 0, 1, 30);
  AddClass(items, 1, 2, 24);
  AddClass(items, 2, 0, 5);
  AddClass(items, 2, 3, 1);
  const Stages stages(items);
  const UseLayout& layout = stages.layout;
  ASSERT_EQ(stages.classes.size(), 4u);
  const std::vector<int> base = {0, 24, 48, 0};
  const std::vector<int> width = {24, 24, 5, 0};
  for (std::size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(layout.base[c], base[c]);
    EXPECT_EQ(layout.width[c], width[c]);
  }
  EXPECT_EQ(layout.largest_group_bits, 53u);
  EXPECT_EQ(StrategyChooser::PathFor(layout.largest_group_bits), GrowthPath::kStates1);

  // A fourth class of 20 words in the ring would cross into the second
  // word: it starts there instead.
  items.clear();
  AddClass(items, 0, 1, 30);
  AddClass(items, 1, 2, 24);
  AddClass(items, 2, 3, 5);
  AddClass(items, 3, 0, 20);
  const Stages wider(items);
  EXPECT_EQ(wider.layout.base[3], 64);
  EXPECT_EQ(wider.layout.largest_group_bits, 84u);
  EXPECT_EQ(StrategyChooser::PathFor(wider.layout.largest_group_bits), GrowthPath::kStates2);
}

TEST(UseLayoutTest, PairsLeavingTheGroupPointAtTheSpareBit) {
  std::vector<std::string> items;
  AddClass(items, 0, 1, 3);  // class 0, in the ring
  AddClass(items, 1, 0, 2);  // class 1, in the ring
  AddClass(items, 1, 2, 1);  // class 2, outside
  Stages stages(items);
  constexpr std::size_t kSpare = 63;
  stages.layout.PlacePairs(stages.pairs, stages.groups, kSpare);
  const ClassPairs& pairs = stages.pairs;
  const UseLayout& layout = stages.layout;
  ASSERT_EQ(pairs.size(), 3u);  // 0 → 1, 0 → 2, 1 → 0
  const struct {
    std::size_t pair;
    int base;
    int width;
  } cases[] = {{0, 3, 2}, {1, static_cast<int>(kSpare), 1}, {2, 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pair);
    EXPECT_EQ(layout.pair_base[c.pair], c.base);
    EXPECT_EQ(layout.pair_width[c.pair], c.width);
    EXPECT_EQ(layout.pair_full[c.pair], c.base + c.width - 1);
  }
}

}  // namespace
}  // namespace kototsuna::chain_storage
