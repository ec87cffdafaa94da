// Telling UTF-8 lists from Shift-JIS ones, and converting UTF-8 lines both ways.
#include <gtest/gtest.h>

#include "kana/shift_jis.h"
#include "kana/text_encoding.h"

namespace kototsuna {
namespace {

// Checks how the bytes of a list are told to be UTF-8 or Shift-JIS, and how single UTF-8 lines go
// to Shift-JIS and back. DetectEncoding judges whole texts, and the two validity checks then
// confirm which of those texts could be read either way. Utf8LineToShiftJis notes in a
// Utf8Spelling the characters that would not decode to their original form; ShiftJisLineToUtf8
// needs that same object afterwards to restore the line.
const std::string kBom = "\xEF\xBB\xBF";
// Written as raw bytes, so that the expected values do not depend on the converters under test.
const std::string kRisuSjis = "\x82\xE8\x82\xB7";            // りす
const std::string kSuzumeSjis = "\x82\xB7\x82\xB8\x82\xDF";  // すずめ

struct DetectCase {
  const char* name;
  std::string bytes;
  DetectedEncoding expected;
};

std::ostream& operator<<(std::ostream& os, const DetectCase& c) { return os << c.name; }

// The second value tells whether a byte order mark was found, so UTF-8 with and without one are
// different answers.
constexpr DetectedEncoding kSjis{TextEncoding::kShiftJis, false};
constexpr DetectedEncoding kUtf8{TextEncoding::kUtf8, false};
constexpr DetectedEncoding kUtf8WithBom{TextEncoding::kUtf8, true};

class DetectEncodingTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectEncodingTest, Decides) { EXPECT_EQ(DetectEncoding(GetParam().bytes), GetParam().expected); }

// A byte order mark at the start outweighs the content: BomThenShiftJis is UTF-8 although the rest
// is not. Without one, a single Shift-JIS line decides against UTF-8. Reading ends at the first
// NUL, so "ab", NUL, "りす" is judged as plain "ab". In the last two rows E3 81 82 alone would be a
// valid あ; the encoded surrogate or the overlong form before it spoils the whole text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectEncodingTest,
    ::testing::Values(DetectCase{"Empty", "", kSjis}, DetectCase{"Ascii", "abc\r\nxyz\r\n", kSjis},
                      DetectCase{"BomOnly", kBom, kUtf8WithBom},
                      DetectCase{"BomThenShiftJis", kBom + kRisuSjis + "\r\n", kUtf8WithBom},
                      DetectCase{"BomThenAscii", kBom + "ab\r\n", kUtf8WithBom},
                      DetectCase{"KanaInShiftJis", kRisuSjis + "\r\n" + kSuzumeSjis + "\r\n", kSjis},
                      DetectCase{"KanaInUtf8", "りす\nすずめ\n", kUtf8},
                      // Valid both ways: only the UTF-8 reading holds a word.
                      DetectCase{"ShortKanaInUtf8", "りす", kUtf8},
                      DetectCase{"WaveDashWordInUtf8", "と\u301Cと\r\n", kUtf8},
                      // Valid both ways, no word either way: the program's own encoding.
                      DetectCase{"KanjiValidBothWays", "日本\r\n", kSjis},
                      DetectCase{"HalfWidthKatakanaInShiftJis", "\xB1\xB2\xB3\r\n\xB6\xB7\r\n", kSjis},
                      DetectCase{"Utf8WithOneShiftJisLine", "りす\n" + kSuzumeSjis + "\n", kSjis},
                      DetectCase{"ShiftJisWithInvalidBytes", kRisuSjis + "\xFF\x82\r\n\x81", kSjis},
                      DetectCase{"EmojiInUtf8", "りす\n\U0001F600\n", kUtf8},
                      DetectCase{"BomAfterTheStartIsNoMark", "ab" + kBom, kUtf8},
                      DetectCase{"OnlyBytesBeforeNulCount", std::string("ab\0", 3) + "りす", kSjis},
                      DetectCase{"NulBeforeBom", std::string("\0", 1) + kBom, kSjis},
                      DetectCase{"SurrogateIsNotUtf8", "\xED\xA0\x80\xE3\x81\x82", kSjis},
                      DetectCase{"OverlongIsNotUtf8", "\xC0\xAF\xE3\x81\x82", kSjis}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextEncodingTest, ValidityChecksTellTheTieCasesApart) {
  // The detection cases above that rest on the tie rule really are ties.
  for (std::string_view both : {"りす", "と\u301Cと\r\n", "日本\r\n"}) {
    EXPECT_TRUE(IsValidUtf8(both)) << both;
    EXPECT_TRUE(IsValidShiftJis(both)) << both;
  }
  // りす is E3 82 8A E3 81 99, six bytes that read as three Shift-JIS pairs. すずめ has nine, so its
  // last byte 81 is left as a lead byte before the line end 0A, which cannot be a trail byte.
  EXPECT_FALSE(IsValidShiftJis("りす\nすずめ\n"));
  EXPECT_FALSE(IsValidShiftJis("\x82"));      // lone lead byte
  EXPECT_FALSE(IsValidShiftJis("\x82\x0A"));  // line end as trail byte
  EXPECT_FALSE(IsValidShiftJis("\xFF"));
  // B1 is a half-width katakana, complete in one byte, so it may end the text where a lead byte
  // may not.
  EXPECT_TRUE(IsValidShiftJis(kRisuSjis + "\xB1"));
  // The first byte, 82, is a continuation byte in UTF-8 and cannot begin a character.
  EXPECT_FALSE(IsValidUtf8(kRisuSjis));
  EXPECT_FALSE(IsValidUtf8("\xE3\x81"));          // cut short
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_TRUE(IsValidUtf8("\U0010FFFF\U0001F600é"));
}

// For a line with a problem, sjis still holds the full expected output, with ? where a character
// could not be converted.
struct LineCase {
  const char* name;
  std::string utf8;
  std::string sjis;
  Utf8LineProblem problem;
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

class Utf8LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(Utf8LineTest, ConvertsAndComesBackExactlyWhenClean) {
  // Each row needs a fresh spelling: WaveDash and FullWidthTilde share the bytes 81 60, and a
  // spelling kept from one would change how the other comes back.
  Utf8Spelling spelling;
  const Utf8LineConversion converted = Utf8LineToShiftJis(GetParam().utf8, spelling);
  EXPECT_EQ(converted.bytes, GetParam().sjis);
  EXPECT_EQ(converted.problem, GetParam().problem);
  // Once a ? stands in for the source text the original cannot be rebuilt, so only lines without a
  // problem are taken back.
  if (GetParam().problem == Utf8LineProblem::kNone) {
    EXPECT_EQ(ShiftJisLineToUtf8(converted.bytes, spelling), GetParam().utf8);
  }
}

// Several rows share their bytes with a more usual character: ¥ becomes 5C, the byte of the
// backslash, and U+203E becomes 7E, the byte of the tilde. They return exactly only through the
// remembered spelling. A sequence cut short, E3 81, costs one ? for its two bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8LineTest,
    ::testing::Values(
        LineCase{"Kana", "りす", kRisuSjis, Utf8LineProblem::kNone},
        LineCase{"WaveDash", "と\u301Cと", "\x82\xC6\x81\x60\x82\xC6", Utf8LineProblem::kNone},
        LineCase{"FullWidthTilde", "と\uFF5Eと", "\x82\xC6\x81\x60\x82\xC6", Utf8LineProblem::kNone},
        LineCase{"HalfWidthKatakana", "ｱｲ", "\xB1\xB2", Utf8LineProblem::kNone},
        LineCase{"DoubleVerticalLine", "\u2016", "\x81\x61", Utf8LineProblem::kNone},
        LineCase{"MinusSign", "\u2212", "\x81\x7C", Utf8LineProblem::kNone},
        LineCase{"CentPoundNot", "\u00A2\u00A3\u00AC", "\x81\x91\x81\x92\x81\xCA", Utf8LineProblem::kNone},
        LineCase{"YenAndOverline", "\u00A5\u203E", "\x5C\x7E", Utf8LineProblem::kNone},
        LineCase{"EmDash", "\u2014", "\x81\x5C", Utf8LineProblem::kNone},
        LineCase{"PrivateUse", "\uE000", "\xF0\x40", Utf8LineProblem::kNone},
        LineCase{"Emoji", "\U0001F600", "?", Utf8LineProblem::kNotInShiftJis},
        LineCase{"EmojiInsideAWord", "あ\U0001F600い", "\x82\xA0?\x82\xA2", Utf8LineProblem::kNotInShiftJis},
        LineCase{"LatinNotInCodePage", "Ā", "?", Utf8LineProblem::kNotInShiftJis},
        LineCase{"StrayByte", "あ\xFFい", "\x82\xA0?\x82\xA2", Utf8LineProblem::kMalformed},
        LineCase{"CutShortAtTheEnd", "あ\xE3\x81", "\x82\xA0?", Utf8LineProblem::kMalformed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextEncodingTest, PlainSpellingsNeedNothingRemembered) {
  Utf8Spelling spelling;
  // These are the forms the Shift-JIS bytes decode to anyway, so there is nothing to store. U+2225
  // is the usual reading of 81 61, which U+2016 in the rows above shares.
  for (std::string_view line : {"りす", "と\uFF5Eと", "\\~", "ｱ", "\u2225"}) {
    Utf8LineToShiftJis(line, spelling);
  }
  EXPECT_TRUE(spelling.empty());
}

TEST(TextEncodingTest, FirstAlternateSpellingWins) {
  Utf8Spelling spelling;
  const std::string dash = Utf8LineToShiftJis("と\u301Cと", spelling).bytes;
  // A spelling holds one form per Shift-JIS character. The line before stored U+301C for 81 60;
  // this one does not replace it, so its U+FF5E also comes back as U+301C.
  const std::string tilde = Utf8LineToShiftJis("と\uFF5Eと", spelling).bytes;
  EXPECT_EQ(dash, tilde);
  EXPECT_EQ(spelling.Of("\x81\x60"), "\u301C");
  EXPECT_EQ(ShiftJisLineToUtf8(tilde, spelling), "と\u301Cと");
  // Only that character is respelled: the trail byte 60 of 81 60 is no "`".
  EXPECT_EQ(ShiftJisLineToUtf8("`\x81\x60`", spelling), "`\u301C`");
}

TEST(TextEncodingTest, RespellingKeepsCharacterBoundaries) {
  Utf8Spelling spelling;
  Utf8LineToShiftJis("\u00A5", spelling);  // 5C spelled "¥"
  // 81 5C is "―", whose trail byte is 5C: it must not turn into "¥".
  EXPECT_EQ(ShiftJisLineToUtf8("\x81\x5C\x5C", spelling), "\u2015\u00A5");
  // With a spelling in force, a lone lead byte must still turn into U+FFFD and the あ before it
  // stay whole.
  EXPECT_EQ(ShiftJisLineToUtf8("\x82\xA0\x82", spelling), "あ\uFFFD");
}

}  // namespace
}  // namespace kototsuna
