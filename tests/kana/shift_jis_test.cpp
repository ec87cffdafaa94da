// The Shift-JIS edge: bytes to display text and typed text to bytes.
#include <gtest/gtest.h>

#include "kana/kana_table.h"
#include "kana/shift_jis.h"
#include "kana/word_validation.h"

namespace kototsuna {
namespace {

// The table's units as code page 932 shows them, in table order.
constexpr std::string_view kTableText =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ～"
    "らりるれろわゐゑをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽっゃゅょー"
    "ぁぃぅぇぉ";

// The round trip of single units would not notice two units that changed places, so the decoded
// texts are also joined and compared with kTableText, which fixes the order of the table.
TEST(ShiftJisTest, EveryTableUnitDecodesAndEncodesBothWays) {
  std::string decoded;
  for (std::string_view unit : KanaTable) {
    const std::string text = ShiftJisToUtf8(unit);
    decoded += text;
    EXPECT_EQ(Utf8ToShiftJis(text), unit) << text;
  }
  EXPECT_EQ(decoded, kTableText);
}

// One row type serves both directions: DecodeTest goes from bytes to text, EncodeTest from text to
// bytes. The rows are kept apart because the conversion is not one to one: U+301C and U+FF5E both
// encode to 81 60, but 81 60 decodes to U+FF5E.
struct Case {
  const char* name;
  std::string bytes;
  std::string text;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class DecodeTest : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeTest, ShowsBytes) { EXPECT_EQ(ShiftJisToUtf8(GetParam().bytes), GetParam().text); }

// A bad trail byte is not swallowed: 82 20 gives U+FFFD for the lead byte and then the blank. The
// row with a NUL passes an explicit length, since a bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeTest,
                         ::testing::Values(Case{"WaveDashIsFullWidthTilde", "\x81\x60", "\uFF5E"},
                                           Case{"LongVowel", "\x81\x5B", "ー"},
                                           Case{"Arrow", "\x82\xE8\x82\xB7\x81\xA8\x82\xB7", "りす→す"},
                                           Case{"LoneLeadByteAtEnd", "\x82\xA0\x82", "あ\uFFFD"},
                                           Case{"LeadByteWithBadTrail", "\x82\x20\x82\xA0", "\uFFFD あ"},
                                           Case{"UndefinedByte", "\xFF\x82\xA0", "\uFFFDあ"},
                                           Case{"AsciiAndNul", std::string("a\0b", 3), std::string("a\0b", 3)},
                                           Case{"HalfWidthKatakana", "\xB1", "ｱ"}, Case{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

class EncodeTest : public ::testing::TestWithParam<Case> {};

TEST_P(EncodeTest, TakesTypedText) { EXPECT_EQ(Utf8ToShiftJis(GetParam().text), GetParam().bytes); }

// Malformed input gives one question mark for each of the bytes FF and FE, while the emoji, four
// bytes of well-formed UTF-8, gives one in all.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeTest,
                         ::testing::Values(Case{"WaveDashFromInputMethod", "\x82\xC6\x81\x60\x82\xC6", "と\u301Cと"},
                                           Case{"FullWidthTilde", "\x82\xC6\x81\x60\x82\xC6", "と\uFF5Eと"},
                                           Case{"Arrow", "\x81\xA8", "→"},
                                           Case{"UnmappableBecomesQuestionMark", "\x82\xA0?\x82\xA2", "あĀい"},
                                           Case{"UnmappableEmoji", "?", "\U0001F600"},
                                           Case{"MalformedUtf8", "\x82\xA0??", "あ\xFF\xFE"}, Case{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShiftJisTest, UnmappableCharacterNeverMakesAValidWord) {
  // Without a placeholder byte these would shrink to the valid word "ああ".
  for (std::string_view typed : {"あĀあ", "ĀĀああ", "ああ\U0001F600\U0001F600", "あ\u0100\u0101あ"}) {
    EXPECT_FALSE(IsValidWord(Utf8ToShiftJis(typed))) << typed;
  }
}

TEST(ShiftJisTest, LongTextCrossesTheConversionBuffer) {
  std::string bytes;
  std::string text;
  // This makes 10,000 bytes of Shift-JIS and 15,000 of UTF-8, so a conversion that works in pieces
  // must not cut a character in two.
  for (int i = 0; i < 5000; ++i) {
    bytes += "\x82\xA0";
    text += "あ";
  }
  // A lone lead byte at the very end must still become U+FFFD after a long run. It has no
  // counterpart in text, so the encoding check below takes it off again.
  bytes += "\x82";
  EXPECT_EQ(ShiftJisToUtf8(bytes), text + "\uFFFD");
  EXPECT_EQ(Utf8ToShiftJis(text), bytes.substr(0, bytes.size() - 1));
}

}  // namespace
}  // namespace kototsuna
