// Word validation and sound folding on Shift-JIS words.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kana/kana_table.h"
#include "kana/shift_jis.h"
#include "kana/sound_folding.h"
#include "kana/word_validation.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::Sjis;

// Checks two functions that work on Shift-JIS text two bytes at a time: IsValidWord, which accepts
// or refuses a word, and FoldKana, which turns voiced and small kana into their plain forms.
// Tables of named cases cover the edges, such as broken pairs and marks at either end. Loops over
// KanaTable then check that the rules hold for every unit in it, and one test fixes the contents
// of the table itself.
struct ValidationCase {
  const char* name;
  std::string word;  // Shift-JIS bytes
  bool valid;
};

// GoogleTest prints a failing parameter through this operator, so the report shows the case's
// name.
std::ostream& operator<<(std::ostream& os, const ValidationCase& c) { return os << c.name; }

class IsValidWordTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(IsValidWordTest, Decides) { EXPECT_EQ(IsValidWord(GetParam().word), GetParam().valid); }

// A valid word has at least two units, all of them from KanaTable. It may not start with ん, ー or
// ～, nor end with ー or ～, although ending in ん is allowed. The byte strings with a NUL inside need
// an explicit length, or they would shrink to the part before it. The names become part of the
// test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsValidWordTest,
    ::testing::Values(
        ValidationCase{"Empty", "", false}, ValidationCase{"OneUnit", Sjis("あ"), false},
        ValidationCase{"TwoUnitsIsTheMinimum", Sjis("ああ"), true}, ValidationCase{"NAtStart", Sjis("んま"), false},
        ValidationCase{"NAtEnd", Sjis("みかん"), true}, ValidationCase{"LongVowelAtStart", Sjis("ーと"), false},
        ValidationCase{"WaveDashAtStart", Sjis("～と"), false}, ValidationCase{"LongVowelAtEnd", Sjis("とー"), false},
        ValidationCase{"WaveDashAtEnd", Sjis("と～"), false}, ValidationCase{"LongVowelInside", Sjis("とーと"), true},
        ValidationCase{"WaveDashInside", Sjis("と～と"), true}, ValidationCase{"OnlyMarks", Sjis("ー～ー"), false},
        ValidationCase{"SmallTsuAtStart", Sjis("っぽ"), true}, ValidationCase{"SmallYaAtStart", Sjis("ゃあ"), true},
        ValidationCase{"SmallWaOutsideAlphabet", Sjis("ゎあ"), false},
        ValidationCase{"ArchaicKanaAndWo", Sjis("ゐゑを"), true}, ValidationCase{"Katakana", Sjis("アイ"), false},
        ValidationCase{"KatakanaInside", Sjis("あガい"), false}, ValidationCase{"Kanji", Sjis("あ漢"), false},
        ValidationCase{"FullWidthLatin", Sjis("Ａあ"), false}, ValidationCase{"FullWidthDigit", Sjis("あ１"), false},
        ValidationCase{"IterationMark", Sjis("あゝ"), false}, ValidationCase{"AsciiBlankBefore", Sjis(" ああ"), false},
        ValidationCase{"AsciiBlankAfter", Sjis("ああ "), false},
        ValidationCase{"FullWidthBlankInside", Sjis("あ　あ"), false},
        ValidationCase{"FullWidthBlanksAround", Sjis("　ああ　"), false},
        ValidationCase{"AsciiLetterAtEnd", Sjis("あいa"), false},
        ValidationCase{"AsciiLetterAtStart", Sjis("aあい"), false},
        // Two single-byte characters keep the byte count even but shift the
        // pairing: 82 A0 | 61 61 | 82 A2.
        ValidationCase{"TwoAsciiLettersInside", Sjis("あaaい"), false},
        ValidationCase{"HalfWidthKatakanaPair", "\xB1\xB1\x82\xA2\x82\xA4", false},
        ValidationCase{"OddByteCount", std::string("\x82\xA0\x82\xA2\x82"), false},
        ValidationCase{"ThreeBytes", std::string("\x82\xA0\x82"), false},
        ValidationCase{"UnitWithForeignTrail", std::string("\x82\xA0\x82\x20"), false},
        ValidationCase{"NulInside", std::string("\x82\xA0\x00\x00\x82\xA2", 6), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit stands between two あ because some units are refused at the start or the end of a word.
TEST(IsValidWordTest, EveryTableUnitIsAcceptedInsideAWord) {
  const std::string a = Sjis("あ");
  for (std::string_view unit : KanaTable) {
    EXPECT_TRUE(IsValidWord(a + std::string(unit) + a)) << ShiftJisToUtf8(unit);
  }
}

// The three exceptions are checked against the whole table, so a unit wrongly refused in first
// place fails as surely as one wrongly accepted. Small kana such as っ may therefore start a word.
TEST(IsValidWordTest, OnlyNLongVowelAndWaveDashAreRefusedFirst) {
  const std::string a = Sjis("あ");
  const std::vector<std::string> refused_first = {Sjis("ん"), Sjis("ー"), Sjis("～")};
  for (std::string_view unit : KanaTable) {
    const bool refused = std::find(refused_first.begin(), refused_first.end(), unit) != refused_first.end();
    EXPECT_EQ(IsValidWord(std::string(unit) + a), !refused) << ShiftJisToUtf8(unit);
  }
}

TEST(KanaTableTest, HoldsTheHiraganaRangeWithoutSmallWaPlusTwoMarks) {
  std::vector<std::string> expected;
  // Trail bytes 9F to F1 are 83 values. Without EC and with the two marks added below, the table
  // must hold 84 units.
  for (int trail = 0x9F; trail <= 0xF1; ++trail) {
    if (trail == 0xEC) continue;  // small ゎ
    expected.push_back(std::string{'\x82', static_cast<char>(trail)});
  }
  expected.push_back("\x81\x5B");
  expected.push_back("\x81\x60");
  std::vector<std::string> actual(KanaTable.begin(), KanaTable.end());
  // Both sides are sorted because the order of the table does not matter here. Comparing the full
  // lists still catches a missing, extra or repeated unit.
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  EXPECT_EQ(actual, expected);
}

TEST(FoldKanaTest, FoldsEverySourceToItsPlainForm) {
  // The two strings run in parallel, the unit at byte i folding to the one at the same place
  // below: が to か, and both ば and ぱ to は. A change to one needs the same change to the other.
  const std::string sources = Sjis("がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょ");
  const std::string targets = Sjis("かきくけこさしすせそたちつてとはひふへほはひふへほあいうえおつやゆよ");
  // 25 voiced and half-voiced units and 9 small ones make 34, at two bytes each.
  ASSERT_EQ(sources.size(), 34u * 2);
  for (std::size_t i = 0; i < sources.size(); i += 2) {
    EXPECT_EQ(FoldKana(sources.substr(i, 2)), targets.substr(i, 2)) << ShiftJisToUtf8(sources.substr(i, 2));
  }
}

TEST(FoldKanaTest, KeepsEveryOtherUnit) {
  const std::string sources = Sjis("がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょ");
  for (std::string_view unit : KanaTable) {
    bool is_source = false;
    // Stepping by two keeps the comparison on whole units; a step of one could match the second
    // byte of one unit joined to the first of the next.
    for (std::size_t i = 0; i < sources.size(); i += 2) is_source |= sources.substr(i, 2) == unit;
    if (!is_source) {
      EXPECT_EQ(FoldKana(unit), unit) << ShiftJisToUtf8(unit);
    }
  }
}

struct FoldCase {
  const char* name;
  std::string text;
  std::string folded;
};

std::ostream& operator<<(std::ostream& os, const FoldCase& c) { return os << c.name; }

class FoldKanaCaseTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldKanaCaseTest, Folds) { EXPECT_EQ(FoldKana(GetParam().text), GetParam().folded); }

// Katakana ガ stays as it is, since folding covers hiragana only, and small ゎ has no plain form
// here. In the last case the pair 82 AA folds to 82 A9 and the single byte left over is copied as
// it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoldKanaCaseTest,
    ::testing::Values(FoldCase{"Empty", "", ""}, FoldCase{"SeveralUnits", Sjis("ざんしょ"), Sjis("さんしよ")},
                      FoldCase{"MarksAndArchaicKanaStay", Sjis("んー～ゐゑをゎ"), Sjis("んー～ゐゑをゎ")},
                      FoldCase{"KatakanaStays", Sjis("ガ"), Sjis("ガ")},
                      // A single-byte character shifts the pairing: 61 82 | AA stays.
                      FoldCase{"ShiftedPairingIsNotFolded", "a\x82\xAA", "a\x82\xAA"},
                      FoldCase{"LoneFinalByteIsKept", "\x82\xAA\x82", "\x82\xA9\x82"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna
