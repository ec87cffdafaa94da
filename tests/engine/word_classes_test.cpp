// Words grouped into classes of interchangeable words, and the links
// between the classes.
#include "engine/word_classes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/word_table.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::Sjis;
using testing::SjisList;

// Checks which words share a class and which class may follow which, on lists short enough to work
// out by hand. Each test builds a WordTable from Shift-JIS words and end rules, then the classes
// from that table. The two helpers copy a pointer and a count into a vector, so one comparison
// covers both content and order.
std::vector<std::uint32_t> MembersOf(const WordClasses& classes, std::size_t c) {
  return {classes.Members(c), classes.Members(c) + classes.SizeOf(c)};
}

std::vector<std::uint32_t> SuccessorsOf(const WordClasses& classes, std::size_t c) {
  return {classes.Successors(c), classes.Successors(c) + classes.SuccessorCount(c)};
}

// In the first case かめ and かもめ both run from か to め and form class 1; めだか begins with め, so class
// 3 follows class 1, and class 1 follows it in turn. A class from a kana to itself follows itself
// only with two words or more, since a word cannot follow itself.
TEST(WordClassesTest, GroupsWordsWithEqualEndsAndLinksTheClasses) {
  const struct {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::vector<std::uint32_t>> members;     // per class
    std::vector<std::vector<std::uint32_t>> successors;  // per class
  } cases[] = {
      {"the header's example",
       {"すいか", "かめ", "すし", "かもめ", "めだか"},
       {{0}, {1, 3}, {2}, {4}},
       {{1}, {3}, {}, {1}}},
      {"a class of two words follows itself", {"かたか", "かのか", "かに"}, {{0, 1}, {2}}, {{0, 1}, {}}},
      {"one word never follows itself", {"かか", "かに"}, {{0}, {1}}, {{1}, {}}},
      {"classes numbered by their first word", {"いう", "あい", "いう"}, {{0, 2}, {1}}, {{}, {0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WordTable table(SjisList(c.words), EndRules{});
    const WordClasses classes(table);
    // A wrong count must end the test here, because the loop below uses the expected class numbers
    // as indexes.
    ASSERT_EQ(classes.size(), c.members.size());
    std::size_t links = 0;
    for (std::size_t k = 0; k < c.members.size(); ++k) {
      EXPECT_EQ(MembersOf(classes, k), c.members[k]) << "class " << k;
      EXPECT_EQ(SuccessorsOf(classes, k), c.successors[k]) << "class " << k;
      for (const std::uint32_t w : c.members[k]) EXPECT_EQ(classes.ClassOf(w), k) << "word " << w;
      // The total must equal the sum over classes; the first case has 1 + 1 + 0 + 1 = 3 links.
      links += c.successors[k].size();
    }
    EXPECT_EQ(classes.LinkCount(), links);
  }
}

// Words without usable ends still keep their positions: すし is word 3 although it is in class 1.
TEST(WordClassesTest, WordsThatTakeNoPartHaveNoClass) {
  const WordTable table({Sjis("りす"), "", "a", Sjis("すし")}, EndRules{});
  const WordClasses classes(table);
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes.ClassOf(1), WordClasses::kNoClass);
  EXPECT_EQ(classes.ClassOf(2), WordClasses::kNoClass);
  EXPECT_EQ(MembersOf(classes, 1), std::vector<std::uint32_t>{3});
  EXPECT_EQ(SuccessorsOf(classes, 0), std::vector<std::uint32_t>{1});
}

TEST(WordClassesTest, FoldingMergesClasses) {
  const std::vector<std::string> words = SjisList({"かば", "がぱ", "はか"});
  // The table is a temporary, gone after this statement, so the classes must not depend on it
  // later.
  const WordClasses plain(WordTable(words, EndRules{}));
  // Folded, か and が count as one kana, and so do は, ば and ぱ, so the first two words share their
  // ends and はか links with them both ways.
  const WordClasses folded(WordTable(words, EndRules{.fold = true}));
  EXPECT_EQ(plain.size(), 3u);
  ASSERT_EQ(folded.size(), 2u);
  EXPECT_EQ(MembersOf(folded, 0), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(SuccessorsOf(folded, 0), std::vector<std::uint32_t>{1});
  EXPECT_EQ(SuccessorsOf(folded, 1), std::vector<std::uint32_t>{0});
}

}  // namespace
}  // namespace kototsuna
