// Texts joined at compile time, and the limits spelt in the constant texts.
#include "texts/joined_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/search_limits.h"
#include "texts/search_texts.h"

namespace kototsuna {
namespace {

// Pins how text parts and decimal numbers join into constants, with empty parts and no parts at
// all as edge cases, and that the refusal sentences carry the word limit.
TEST(JoinedTextTest, RunsThePartsTogetherAndEndsWithANul) {
  constexpr std::string_view joined = JoinedText<"上限", DecimalText<24>(), "語">;
  EXPECT_EQ(joined, "上限24語");
  EXPECT_EQ(std::strlen(joined.data()), joined.size());
  EXPECT_EQ((JoinedText<"a", "", "b">), "ab");
  EXPECT_EQ((JoinedText<>), "");
}

TEST(JoinedTextTest, WritesNumbersInDecimal) {
  // Zero still needs one digit, not an empty text.
  EXPECT_EQ(DecimalText<0>().view(), "0");
  EXPECT_EQ(DecimalText<7>().view(), "7");
  EXPECT_EQ(DecimalText<10>().view(), "10");
  EXPECT_EQ(DecimalText<9999>().view(), "9999");
  EXPECT_EQ(DecimalText<1000000>().view(), "1000000");
}

TEST(JoinedTextTest, TheRefusalsNameTheSearchesLimit) {
  // The sentences below spell out 9999, so a changed limit stops the build here first.
  static_assert(kMaxSearchWords == 9999);
  EXPECT_EQ(kTooManyWordsText, "単語リストが9999件を超えています");
  EXPECT_EQ(kTooManyWordsWindowText,
            "単語リストが9999件を超えています。最長のしりとりは「最長しりとり（上限なし）」（F6）で調べられます");
}

}  // namespace
}  // namespace kototsuna
