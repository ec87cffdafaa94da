// The word table's records and lines, and the text of word numbers.
#include "engine/word_table.h"

#include <gtest/gtest.h>

#include "support/recording_view.h"

namespace kototsuna {
namespace {

using testing::Sjis;
using testing::SjisList;

// Checks how list items become numbered records with a head and a tail unit, and how item numbers
// are written. Numbers in slots are padded to a width that depends on the size of the list, while
// those in a record's line are not padded. Every item keeps a record at its own position, even one
// too short to link, so a number always points back into the list.
struct SlotCase {
  const char* name;
  int number;
  int width;
  const char* text;
};

void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.name; }

class SlotTextTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotTextTest, PadsToTheSlotWidth) {
  const SlotCase& c = GetParam();
  EXPECT_EQ(SlotText(c.number, c.width), c.text);
  // TwoDigit has no width argument, so it is compared only in the two-digit cases.
  if (c.width == 2) {
    EXPECT_EQ(TwoDigit(c.number), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Numbers, SlotTextTest,
                         ::testing::Values(SlotCase{"zero", 0, 2, "00"}, SlotCase{"nine", 9, 2, "09"},
                                           SlotCase{"ten", 10, 2, "10"}, SlotCase{"last_of_100", 99, 2, "99"},
                                           SlotCase{"wide_zero", 0, 4, "0000"},
                                           SlotCase{"wide_hundred", 100, 4, "0100"},
                                           SlotCase{"wide_last", 9998, 4, "9998"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Numbers start at 0, so 100 items end at 99 and still fit two digits. The 101st item is number
// 100, and the width goes straight to four.
TEST(SlotWidthTest, WidensBeyondOneHundredItems) {
  EXPECT_EQ(SlotWidth(2), 2);
  EXPECT_EQ(SlotWidth(100), 2);
  EXPECT_EQ(SlotWidth(101), 4);
  EXPECT_EQ(SlotWidth(9999), 4);
}

TEST(WordTableTest, LineHoldsNumberWordAndEndUnits) {
  std::vector<std::string> items(8, Sjis("あい"));
  items[7] = Sjis("さかな");
  const WordTable table(items, EndRules{});
  ASSERT_EQ(table.size(), 8u);
  // The line is the number, the word, and then head and tail written together: さかな gives さ and な.
  EXPECT_EQ(table.TangoLine(7), Sjis("7 さかな さな"));
  EXPECT_EQ(table[7].word, Sjis("さかな"));
  EXPECT_EQ(table.slot_width(), 2);
}

// Head ざ becomes さ and tail ょ becomes よ, but the stored word keeps its spelling, so results can
// show it unchanged.
TEST(WordTableTest, FoldingChangesOnlyHeadAndTail) {
  const WordTable folded(SjisList({"ざんしょ", "ぱん"}), EndRules{.fold = true});
  EXPECT_EQ(folded.TangoLine(0), Sjis("0 ざんしょ さよ"));
  EXPECT_EQ(folded[0].word, Sjis("ざんしょ"));
  EXPECT_EQ(folded[0].head, Sjis("さ"));
  EXPECT_EQ(folded[0].tail, Sjis("よ"));

  const WordTable plain(SjisList({"ざんしょ", "ぱん"}), EndRules{});
  EXPECT_EQ(plain.TangoLine(0), Sjis("0 ざんしょ ざょ"));
  EXPECT_EQ(plain[1].head, Sjis("ぱ"));
}

TEST(WordTableTest, OneUnitWordIsBothHeadAndTail) {
  const WordTable table(SjisList({"き", "きつね"}), EndRules{});
  EXPECT_EQ(table[0].head, Sjis("き"));
  EXPECT_EQ(table[0].tail, Sjis("き"));
  EXPECT_TRUE(table.TakesPart(0));
}

TEST(WordTableTest, ShortItemsKeepTheirRecordButTakeNoPart) {
  const WordTable table({Sjis("りす"), "", "a", Sjis("すし")}, EndRules{});
  ASSERT_EQ(table.size(), 4u);
  // An empty item leaves only its number and the two separating blanks.
  EXPECT_EQ(table.TangoLine(1), "1  ");
  // A single byte is less than a unit, yet it still serves as both head and tail in the line;
  // TakesPart is what keeps the item out of chains.
  EXPECT_EQ(table.TangoLine(2), "2 a aa");
  EXPECT_FALSE(table.TakesPart(1));
  EXPECT_FALSE(table.TakesPart(2));
  EXPECT_TRUE(table.TakesPart(0));
  EXPECT_TRUE(table.TakesPart(3));
}

TEST(WordTableTest, DuplicatesGetTheirOwnRecords) {
  const WordTable table(SjisList({"すし", "すし"}), EndRules{});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.TangoLine(0), Sjis("0 すし すし"));
  EXPECT_EQ(table.TangoLine(1), Sjis("1 すし すし"));
}

// The run counts the lines' memory from their lengths without making them.
TEST(WordTableTest, LineLengthIsTheLinesLength) {
  std::vector<std::string> items(101, Sjis("あい"));
  items[0] = "";
  items[1] = "a";
  items[9] = Sjis("ざんしょ");
  items[10] = Sjis("きつね");
  items[100] = Sjis("りす");
  for (const bool fold : {false, true}) {
    const WordTable table(items, EndRules{.fold = fold});
    // These numbers stand on both sides of the steps from one to two and from two to three digits,
    // and several of them carry an empty, one-byte or longer word.
    for (const std::size_t n : {0, 1, 9, 10, 99, 100}) {
      EXPECT_EQ(table.TangoLineLength(n), table.TangoLine(n).size()) << n << " fold " << fold;
    }
  }
}

TEST(WordTableTest, HundredAndOneItemsUseWideSlots) {
  std::vector<std::string> items(101, Sjis("あい"));
  items[100] = Sjis("りす");
  const WordTable table(items, EndRules{});
  EXPECT_EQ(table.slot_width(), 4);
  // The slot is four wide here, but the line still shows a plain 100.
  EXPECT_EQ(table.TangoLine(100), Sjis("100 りす りす"));
}

}  // namespace
}  // namespace kototsuna
