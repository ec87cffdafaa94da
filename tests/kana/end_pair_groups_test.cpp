// Positions grouped by their two ends: the numbering, the members' layout,
// and the codes' order, which the class graph numbers its classes by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kana/end_pair_groups.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::Sjis;

struct Word {
  std::string head;  // UTF-8, one kana
  std::string tail;
  std::uint32_t position;
};

struct GroupingCase {
  const char* name;
  std::vector<Word> words;
  // Each group's ends and positions, in group order.
  std::vector<std::pair<std::string, std::vector<std::uint32_t>>> groups;
};

EndPairCode CodeOf(const std::string& head, const std::string& tail) { return PackEnds(Sjis(head), Sjis(tail)); }

class EndPairGroupsTest : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(EndPairGroupsTest, GroupsInOrderOfFirstPositionEachAscending) {
  const GroupingCase& c = GetParam();
  EndPairGroups groups(c.words.size());
  std::vector<std::uint32_t> returned;
  for (const Word& word : c.words) returned.push_back(groups.Add(CodeOf(word.head, word.tail), word.position));
  ASSERT_EQ(groups.size(), c.groups.size());
  const EndPairGroups::Layout layout = groups.LayOut();
  ASSERT_EQ(layout.starts.size(), c.groups.size() + 1);
  for (std::size_t g = 0; g < c.groups.size(); ++g) {
    const std::string& ends = c.groups[g].first;
    const std::string head = ends.substr(0, ends.find('-'));
    const std::string tail = ends.substr(ends.find('-') + 1);
    EXPECT_EQ(groups.CodeOf(g), CodeOf(head, tail)) << "group " << g;
    EXPECT_EQ(groups.SizeOf(g), c.groups[g].second.size()) << "group " << g;
    const std::vector<std::uint32_t> members(layout.positions.begin() + static_cast<std::ptrdiff_t>(layout.starts[g]),
                                             layout.positions.begin() +
                                                 static_cast<std::ptrdiff_t>(layout.starts[g + 1]));
    EXPECT_EQ(members, c.groups[g].second) << "group " << g;
    for (const std::uint32_t position : members) {
      const auto added = std::find_if(c.words.begin(), c.words.end(),
                                      [&](const Word& word) { return word.position == position; });
      EXPECT_EQ(returned[static_cast<std::size_t>(added - c.words.begin())], g) << "position " << position;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndPairGroupsTest,
    ::testing::Values(
        GroupingCase{"None", {}, {}},
        // すいか かめ すし かもめ めだか
        GroupingCase{"SharedEnds",
                     {{"す", "か", 0}, {"か", "め", 1}, {"す", "し", 2}, {"か", "め", 3}, {"め", "か", 4}},
                     {{"す-か", {0}}, {"か-め", {1, 3}}, {"す-し", {2}}, {"め-か", {4}}}},
        // Head and tail swapped are other ends; a loop is ends of its own.
        GroupingCase{"SwappedAndLoops",
                     {{"か", "さ", 2}, {"さ", "か", 5}, {"か", "か", 6}, {"さ", "か", 9}, {"か", "か", 12}},
                     {{"か-さ", {2}}, {"さ-か", {5, 9}}, {"か-か", {6, 12}}}},
        // Positions left out between the added ones, as a list's words
        // that do not link are.
        GroupingCase{"GapsInPositions",
                     {{"り", "す", 0}, {"す", "め", 3}, {"す", "し", 4}, {"り", "す", 7}},
                     {{"り-す", {0, 7}}, {"す-め", {3}}, {"す-し", {4}}}}),
    [](const ::testing::TestParamInfo<GroupingCase>& info) { return std::string(info.param.name); });

// More positions than the table's first size would hold, every one in a
// group of its own but for a repeat at the end.
TEST(EndPairGroupsTableTest, ManyEndsStayApart) {
  constexpr std::uint32_t kWords = 5000;
  EndPairGroups groups(kWords + 1);
  for (std::uint32_t w = 0; w < kWords; ++w) {
    ASSERT_EQ(groups.Add(w * 7919u, w), w);
  }
  EXPECT_EQ(groups.Add(1234u * 7919u, kWords), 1234u);
  EXPECT_EQ(groups.size(), kWords);
  EXPECT_EQ(groups.SizeOf(1234), 2u);
  EXPECT_EQ(groups.SizeOf(1233), 1u);
}

// A word filed alone keeps its group to itself: the words with its ends
// that come before and after it share another, and the table's growth
// after it does not let them in.
TEST(EndPairGroupsTableTest, AWordFiledAloneIsJoinedByNone) {
  constexpr std::uint32_t kWords = 5000;  // more groups than the first table holds
  EndPairGroups groups(kWords + 2);
  EXPECT_EQ(groups.Add(77u, 0), 0u);       // its ends' group before it
  EXPECT_EQ(groups.AddAlone(77u, 1), 1u);
  EXPECT_EQ(groups.AddAlone(88u, 2), 2u);  // and after it
  EXPECT_EQ(groups.Add(88u, 3), 3u);
  for (std::uint32_t w = 4; w < kWords; ++w) groups.Add(100000u + w, w);
  EXPECT_EQ(groups.Add(77u, kWords), 0u);
  EXPECT_EQ(groups.Add(88u, kWords + 1), 3u);
  EXPECT_EQ(groups.SizeOf(1), 1u);
  EXPECT_EQ(groups.SizeOf(2), 1u);
  EXPECT_EQ(groups.CodeOf(1), 77u);
  const EndPairGroups::Layout layout = groups.LayOut();
  EXPECT_EQ(std::vector<std::uint32_t>(layout.positions.begin(), layout.positions.begin() + layout.starts[1]),
            (std::vector<std::uint32_t>{0, kWords}));
}

// Codes compare as the ends' bytes do, lead bytes of 0x80 and above
// included: the head first, then the tail.
TEST(EndPairCodeTest, OrdersAsTheBytesOfHeadThenTail) {
  const std::vector<std::pair<std::string, std::string>> ends = {
      {"AB", "AB"}, {"AB", "\x82\xA0"}, {"\x82\xA0", "AB"}, {"\x82\xA0", "\x82\xA2"}, {"\x82\xA2", "\x81\x5B"},
      {"\x83\x40", "\x82\xA0"}, {"\xE0\x40", "\x82\xA0"}};
  for (std::size_t a = 0; a < ends.size(); ++a) {
    for (std::size_t b = 0; b < ends.size(); ++b) {
      const bool bytes_less = ends[a].first + ends[a].second < ends[b].first + ends[b].second;
      EXPECT_EQ(PackEnds(ends[a].first, ends[a].second) < PackEnds(ends[b].first, ends[b].second), bytes_less)
          << a << " against " << b;
    }
  }
  EXPECT_EQ(HeadCode(PackEnds("\x82\xA0", "\x82\xA2")), EndCode("\x82\xA0"));
  EXPECT_EQ(TailCode(PackEnds("\x82\xA0", "\x82\xA2")), EndCode("\x82\xA2"));
}

}  // namespace
}  // namespace kototsuna
