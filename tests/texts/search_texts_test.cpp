// The phase labels, guard messages, elapsed text and summary.
#include "texts/search_texts.h"

#include <gtest/gtest.h>

namespace kototsuna {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Pins the exact wording the user reads while a search runs and when it ends. Elapsed spans go
// through a table of cases; the guard, phase and outcome texts are compared directly. The outcome
// checks build on the earlier ones, since a finished search's text combines length, count and
// formatted time.
struct ElapsedCase {
  const char* name;
  std::chrono::nanoseconds span;
  const char* text;
};

void PrintTo(const ElapsedCase& c, std::ostream* out) { *out << c.name; }

class FormatElapsedTest : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(FormatElapsedTest, ReadsAsHoursMinutesSeconds) { EXPECT_EQ(FormatElapsed(GetParam().span), GetParam().text); }

// Fractions are cut off, not rounded: 59 minutes plus 59999 ms is 3599.999 s and stays 0:59:59.
// Hours are neither padded nor carried into days, so 25 hours reads 25:00:00, and a negative span
// is shown as zero.
INSTANTIATE_TEST_SUITE_P(
    Spans, FormatElapsedTest,
    ::testing::Values(ElapsedCase{"nothing", {}, "0:00:00"}, ElapsedCase{"seven_seconds", seconds(7), "0:00:07"},
                      ElapsedCase{"fraction_dropped", milliseconds(7999), "0:00:07"},
                      ElapsedCase{"one_two_three", hours(1) + minutes(2) + seconds(3), "1:02:03"},
                      ElapsedCase{"just_under_an_hour", minutes(59) + milliseconds(59999), "0:59:59"},
                      ElapsedCase{"ten_hours", hours(10) + seconds(5), "10:00:05"},
                      ElapsedCase{"beyond_a_day", hours(25), "25:00:00"},
                      ElapsedCase{"negative_is_zero", seconds(-3), "0:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SummaryTextTest, RunsLengthCountAndTimeTogether) {
  EXPECT_EQ(SummaryText(5, 12, "0:00:07"), "最長5連続の組合せが12パターン見つかりました （0:00:07）");
  EXPECT_EQ(SummaryText(24, 1000, "25:00:00"), "最長24連続の組合せが1000パターン見つかりました （25:00:00）");
}

// Both limits are inclusive: 2 and 9999 items pass, which nullopt signals, while 1 and 10000 are
// refused.
TEST(GuardMessageTest, RefusesTooFewAndTooManyItems) {
  EXPECT_EQ(GuardMessage(0), kTooFewWordsText);
  EXPECT_EQ(GuardMessage(1), kTooFewWordsText);
  EXPECT_EQ(GuardMessage(2), std::nullopt);
  EXPECT_EQ(GuardMessage(9999), std::nullopt);
  EXPECT_EQ(GuardMessage(10000), kTooManyWordsText);
  EXPECT_EQ(kTooFewWordsText, "しりとりができる充分な単語が登録されていません");
  EXPECT_EQ(kTooManyWordsText, "単語リストが9999件を超えています");
}

// The padding keeps the count in the same column: PHASE9 takes two spaces and PHASE10 one, eight
// characters either way.
TEST(PhaseTextTest, PadsTheLabelToEightCharacters) {
  EXPECT_EQ(PhaseLabel(1), "PHASE1  ");
  EXPECT_EQ(PhaseLabel(9), "PHASE9  ");
  EXPECT_EQ(PhaseLabel(10), "PHASE10 ");
  EXPECT_EQ(PhaseLabel(24), "PHASE24 ");
  EXPECT_EQ(PhaseText(10, 12), "PHASE10 12通り検索中");
  EXPECT_EQ(PhaseText(9, 3), "PHASE9  3通り検索中");
  EXPECT_EQ(PhaseText(2, 9999), "PHASE2  9999通り検索中");
}

TEST(PhaseStartedTextTest, ShowsACountFromThePhaseAfterTheTable) {
  EXPECT_EQ(PhaseStartedText(1, 0), "PHASE1  ");
  // Phase 1 drops its count even when it is not zero.
  EXPECT_EQ(PhaseStartedText(1, 7), "PHASE1  ");
  EXPECT_EQ(PhaseStartedText(2, 4), "PHASE2  4通り検索中");
  EXPECT_EQ(PhaseStartedText(24, 30), "PHASE24 30通り検索中");
}

// The ending is looked at first, then the length, count and time fill the summary. kExhausted with
// 4, 1 and 7 seconds gives the same form of sentence as kFullLength with 24, 1000 and 25 hours.
TEST(OutcomeTextTest, StopComesBeforeNothingFoundBeforeTheSummary) {
  SearchOutcome found{GrowthEnding::kExhausted, 4, 1, std::chrono::seconds(7)};
  EXPECT_EQ(OutcomeText(found), "最長4連続の組合せが1パターン見つかりました （0:00:07）");
  SearchOutcome full{GrowthEnding::kFullLength, 24, 1000, std::chrono::hours(25)};
  EXPECT_EQ(OutcomeText(full), "最長24連続の組合せが1000パターン見つかりました （25:00:00）");
  EXPECT_EQ(OutcomeText({GrowthEnding::kNoPair, 0, 0, std::chrono::seconds(3)}), kNotFoundText);
  EXPECT_EQ(OutcomeText({GrowthEnding::kStopped, 0, 0, std::chrono::seconds(3)}), kStoppedText);
  // A stop is reported as such whatever else the outcome holds.
  EXPECT_EQ(OutcomeText({GrowthEnding::kStopped, 3, 5, std::chrono::seconds(3)}), kStoppedText);
}

}  // namespace
}  // namespace kototsuna
