// The conditions a document keeps with its list, through its operations.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/shift_jis_text.h"
#include "wordlist/word_list_document.h"

namespace kototsuna {
namespace {

// Replays short lists of operations on a document of five words and checks which rows its
// conditions then name. Each table entry holds its steps as data, one parameterized test carries
// them out in order on a fresh document, and the result is compared with a ChainConditions built
// by hand. A separate test covers the kana, which belong to no row, and checks that setting
// conditions leaves the list unmodified.
enum class Op { kMark, kClear, kRemove, kTakeForEdit, kAdd, kLoad, kReset };

// Fields that an operation does not use keep their defaults, so {Op::kLoad} alone is a full step.
struct Step {
  Op op;
  std::size_t row = 0;
  WordMark mark = WordMark::kFirst;
  const char* word = "";  // UTF-8, for kAdd
};

Step MarkRow(std::size_t row, WordMark mark) { return {Op::kMark, row, mark}; }
Step ClearRow(std::size_t row) { return {Op::kClear, row}; }
Step RemoveRow(std::size_t row) { return {Op::kRemove, row}; }
Step Edit(std::size_t row) { return {Op::kTakeForEdit, row}; }
Step AddWord(const char* word) { return {Op::kAdd, 0, WordMark::kFirst, word}; }

// holds_conditions is stated apart from expected because the two can differ: with a marked word
// out for editing, no row carries a mark, yet the document still has conditions.
struct MarksCase {
  const char* name;
  std::vector<Step> steps;
  ChainConditions expected;  // marks only: the kana are tested apart
  bool holds_conditions;
};

// Rows count from 0, and an empty optional means no word is marked for that end: Marks({}, 3)
// expects only row 3 as the last word.
ChainConditions Marks(std::optional<int> first, std::optional<int> last, std::vector<int> excluded = {},
                      std::vector<int> required = {}) {
  ChainConditions conditions;
  conditions.first_item = first;
  conditions.last_item = last;
  conditions.excluded = std::move(excluded);
  conditions.required = std::move(required);
  return conditions;
}

// あか かさ さた たな なに, rows 0 to 4.
WordListDocument FiveWords() {
  WordListDocument document;
  document.Load(testing::SjisList({"あか", "かさ", "さた", "たな", "なに"}), "list.txt");
  return document;
}

}  // namespace

// Readable failures: the positions, not the struct's bytes.
void PrintTo(const ChainConditions& conditions, std::ostream* out) {
  // An unset end prints as "-", so Marks(1, {}, {0}, {2, 4}) reads "first 1 last - excluded 0
  // required 2 4".
  const auto item = [](const std::optional<int>& row) { return row ? std::to_string(*row) : std::string("-"); };
  *out << "first " << item(conditions.first_item) << " last " << item(conditions.last_item) << " excluded";
  for (const int row : conditions.excluded) *out << ' ' << row;
  *out << " required";
  for (const int row : conditions.required) *out << ' ' << row;
}

namespace {

class DocumentMarksTest : public ::testing::TestWithParam<MarksCase> {};

// A step's row refers to the list as the steps before it left it, not to the five words at the
// start.
TEST_P(DocumentMarksTest, MarksFollowTheWords) {
  WordListDocument document = FiveWords();
  for (const Step& step : GetParam().steps) {
    switch (step.op) {
      case Op::kMark:
        document.Mark(step.row, step.mark);
        break;
      case Op::kClear:
        document.ClearMarks(step.row);
        break;
      case Op::kRemove:
        document.Remove(step.row);
        break;
      case Op::kTakeForEdit:
        document.TakeForEdit(step.row);
        break;
      case Op::kAdd:
        // ASSERT rather than EXPECT: if the word were refused, the rows expected afterwards would
        // mean nothing, so the case ends here.
        ASSERT_EQ(document.Add(testing::Sjis(step.word), EndRules{}), WordListDocument::AddOutcome::kAdded);
        break;
      case Op::kLoad:
        // The new list has two words, so a word added after it gets row 2; a mark still held from
        // the old list would show up there.
        document.Load(testing::SjisList({"あか", "かさ"}), "other.txt");
        break;
      case Op::kReset:
        document.Reset();
        break;
    }
  }
  EXPECT_EQ(document.Conditions(), GetParam().expected);
  EXPECT_EQ(document.has_conditions(), GetParam().holds_conditions);
}

using enum WordMark;

// In TheEditedWordTakesItsMarkBack, rows 1 and 3 are marked first and last. Taking row 1 out moves
// the last mark from 3 to 2, and the word added goes to the end, row 4, with the held first mark:
// Marks(4, 2). If another word became first in the meantime, that newer mark wins and the held one
// is not applied. The names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Operations, DocumentMarksTest,
    ::testing::Values(
        MarksCase{"NoneAtFirst", {}, Marks({}, {}), false},
        MarksCase{"EachKindOnItsRow",
                  {MarkRow(1, kFirst), MarkRow(3, kLast), MarkRow(0, kExcluded), MarkRow(2, kRequired),
                   MarkRow(4, kRequired)},
                  Marks(1, 3, {0}, {2, 4}),
                  true},
        MarksCase{"OneFirstWordAtMost", {MarkRow(1, kFirst), MarkRow(2, kFirst)}, Marks(2, {}), true},
        MarksCase{"OneLastWordAtMost", {MarkRow(4, kLast), MarkRow(0, kLast)}, Marks({}, 0), true},
        MarksCase{"LeavingOutTakesTheOtherMarks",
                  {MarkRow(1, kFirst), MarkRow(1, kRequired), MarkRow(1, kExcluded)},
                  Marks({}, {}, {1}),
                  true},
        MarksCase{
            "AnyMarkTakesAWordBackIn", {MarkRow(2, kExcluded), MarkRow(2, kRequired)}, Marks({}, {}, {}, {2}), true},
        MarksCase{"ClearingDropsEveryMarkOfTheWordAlone",
                  {MarkRow(1, kFirst), MarkRow(1, kRequired), MarkRow(3, kLast), ClearRow(1)},
                  Marks({}, 3),
                  true},
        MarksCase{"DeletingDropsTheMarkAndShiftsTheOthers",
                  {MarkRow(0, kFirst), MarkRow(2, kExcluded), MarkRow(4, kLast), RemoveRow(2)},
                  Marks(0, 3),
                  true},
        MarksCase{"DeletingBeforeAMarkShiftsIt", {MarkRow(3, kRequired), RemoveRow(0)}, Marks({}, {}, {}, {2}), true},
        MarksCase{"TheEditedWordTakesItsMarkBack",
                  {MarkRow(1, kFirst), MarkRow(3, kLast), Edit(1), AddWord("かさな")},
                  Marks(4, 2),
                  true},
        MarksCase{"AWordOutForEditingHoldsItsMark", {MarkRow(2, kRequired), Edit(2)}, Marks({}, {}), true},
        MarksCase{"AFirstMarkGivenMeanwhileStays",
                  {MarkRow(1, kFirst), Edit(1), MarkRow(0, kFirst), AddWord("かさな")},
                  Marks(0, {}),
                  true},
        MarksCase{"OnlyTheNextWordAddedTakesTheMark",
                  {MarkRow(1, kExcluded), Edit(1), AddWord("かさな"), AddWord("なす")},
                  Marks({}, {}, {4}),
                  true},
        MarksCase{"LoadDropsThemAll", {MarkRow(1, kFirst), MarkRow(0, kLast), {Op::kLoad}}, Marks({}, {}), false},
        MarksCase{
            "LoadDropsAHeldMark", {MarkRow(1, kFirst), Edit(1), {Op::kLoad}, AddWord("かさな")}, Marks({}, {}), false},
        MarksCase{"ResetDropsThemAll", {MarkRow(2, kRequired), {Op::kReset}}, Marks({}, {}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentConditionsTest, KanaGoWithTheListAndAreNoChange) {
  WordListDocument document = FiveWords();
  document.SetFirstKana(testing::Sjis("か"));
  document.SetLastKana(testing::Sjis("な"));
  document.Mark(2, WordMark::kRequired);
  // Conditions are not part of the list's text, so setting them must not make the document count
  // as changed.
  EXPECT_FALSE(document.modified());
  ChainConditions expected;
  expected.first_kana = testing::Sjis("か");
  expected.last_kana = testing::Sjis("な");
  expected.required = {2};
  EXPECT_EQ(document.Conditions(), expected);
  EXPECT_EQ(document.items(), testing::SjisList({"あか", "かさ", "さた", "たな", "なに"}));

  document.ClearConditions();
  EXPECT_TRUE(document.Conditions().empty());
  // Set again after the clearing, so that Reset has a condition to drop.
  document.SetFirstKana(testing::Sjis("か"));
  document.Reset();
  EXPECT_FALSE(document.has_conditions());
}

}  // namespace
}  // namespace kototsuna
