// A typed word checked under the end rules: why it is refused, and which
// rule would take it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kana/kana_table.h"
#include "kana/shift_jis.h"
#include "kana/word_validation.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::Sjis;

// Checks CheckWord, which judges a typed word under a set of end rules and reports the fault, the
// character at fault with its position, and the rules that would have let the word in. Rows fix
// these answers one by one. Two sweeps then compare acceptance with IsValidWord when the word
// rules are off, and with a small formula for each mix of the katakana and long vowel rules.
// IsKanaText is tested last as a looser check that asks only for kana and marks.
constexpr EndRules kNone{};
constexpr EndRules kKatakana{.katakana = true};
constexpr EndRules kLongVowel{.long_vowel = true};
constexpr EndRules kBoth{.katakana = true, .long_vowel = true};

// The position counts characters, not bytes: in りんご followed by a full-width blank, the blank is
// at 3 although it starts at byte 6. It is also 0 when no character is named, so it means
// something only together with the fault.
struct CheckCase {
  const char* name;
  std::string word;  // Shift-JIS bytes
  EndRules rules;
  WordFault fault;
  std::string character;  // UTF-8; empty when the fault names none
  std::size_t position;
  AllowingRules allowed_by;
};

std::ostream& operator<<(std::ostream& os, const CheckCase& c) { return os << c.name; }

class CheckWordTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckWordTest, SaysWhyAndWhichRuleWouldTakeIt) {
  const CheckCase& c = GetParam();
  const WordCheck check = CheckWord(c.word, c.rules);
  EXPECT_EQ(check.fault, c.fault);
  // The character comes back as Shift-JIS bytes; decoding it lets the rows state it as readable
  // text.
  EXPECT_EQ(ShiftJisToUtf8(check.character), c.character);
  EXPECT_EQ(check.position, c.position);
  EXPECT_EQ(check.allowed_by, c.allowed_by);
  EXPECT_EQ(check.ok(), c.fault == WordFault::kNone);
}

// The values go by position: the katakana rule first, then the long vowel rule.
constexpr AllowingRules kNoRule{};
constexpr AllowingRules kByKatakana{true, false};
constexpr AllowingRules kByLongVowel{false, true};
constexpr AllowingRules kByBoth{true, true};

// allowed_by names the rules still missing, and only if the whole word would then pass. スーパー needs
// both under no rules, but only the long vowel rule once katakana are allowed. ンダ gets no rule,
// because even with katakana allowed ン may not come first. Characters are judged before length: ア
// alone is a bad character under no rules and too short under the katakana rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckWordTest,
    ::testing::Values(
        CheckCase{"Hiragana", Sjis("りんご"), kNone, WordFault::kNone, "", 0, kNoRule},
        CheckCase{"HiraganaUnderEveryRule", Sjis("りんご"), EndRules{true, true, true, true}, WordFault::kNone, "", 0,
                  kNoRule},
        CheckCase{"Empty", "", kNone, WordFault::kTooShort, "", 0, kNoRule},
        CheckCase{"OneKana", Sjis("あ"), kBoth, WordFault::kTooShort, "", 0, kNoRule},
        // The rule would take the character but not the word: too short.
        CheckCase{"OneKatakana", Sjis("ア"), kNone, WordFault::kBadCharacter, "ア", 0, kNoRule},
        CheckCase{"OneKatakanaUnderTheRule", Sjis("ア"), kKatakana, WordFault::kTooShort, "", 0, kNoRule},
        CheckCase{"Katakana", Sjis("リンゴ"), kNone, WordFault::kBadCharacter, "リ", 0, kByKatakana},
        CheckCase{"KatakanaUnderTheRule", Sjis("リンゴ"), kKatakana, WordFault::kNone, "", 0, kNoRule},
        CheckCase{"KatakanaUnderTheOtherRule", Sjis("リンゴ"), kLongVowel, WordFault::kBadCharacter, "リ", 0,
                  kByKatakana},
        CheckCase{"KatakanaInside", Sjis("あガい"), kNone, WordFault::kBadCharacter, "ガ", 1, kByKatakana},
        CheckCase{"MixedKatakanaUnderTheRule", Sjis("あガい"), kKatakana, WordFault::kNone, "", 0, kNoRule},
        CheckCase{"VuSmallKaAndKeUnderTheRule", Sjis("ヴヵヶ"), kKatakana, WordFault::kNone, "", 0, kNoRule},
        CheckCase{"SmallWaKatakanaUnderTheRule", Sjis("ヮあ"), kKatakana, WordFault::kNone, "", 0, kNoRule},
        CheckCase{"SmallWaHiraganaNever", Sjis("ゎあ"), kBoth, WordFault::kBadCharacter, "ゎ", 0, kNoRule},
        // 83 7F lies inside the katakana row but is no character of it.
        CheckCase{"GapInTheKatakanaRow", std::string("\x82\xA0\x83\x7F"), kKatakana, WordFault::kBadCharacter,
                  ShiftJisToUtf8(std::string("\x83\x7F")), 1, kNoRule},
        CheckCase{"NFirst", Sjis("んだ"), kBoth, WordFault::kBadFirst, "ん", 0, kNoRule},
        CheckCase{"KatakanaNFirst", Sjis("ンダ"), kKatakana, WordFault::kBadFirst, "ン", 0, kNoRule},
        CheckCase{"KatakanaNFirstWithoutTheRule", Sjis("ンダ"), kNone, WordFault::kBadCharacter, "ン", 0, kNoRule},
        CheckCase{"LongVowelFirst", Sjis("ーと"), kBoth, WordFault::kBadFirst, "ー", 0, kNoRule},
        CheckCase{"WaveDashFirst", Sjis("～と"), kLongVowel, WordFault::kBadFirst, "～", 0, kNoRule},
        CheckCase{"LongVowelLast", Sjis("らー"), kNone, WordFault::kBadLast, "ー", 1, kByLongVowel},
        CheckCase{"WaveDashLast", Sjis("らら～"), kKatakana, WordFault::kBadLast, "～", 2, kByLongVowel},
        CheckCase{"LongVowelLastUnderTheRule", Sjis("らー"), kLongVowel, WordFault::kNone, "", 0, kNoRule},
        CheckCase{"MarksLastUnderTheRule", Sjis("らー～ー"), kLongVowel, WordFault::kNone, "", 0, kNoRule},
        CheckCase{"KatakanaWithLongVowelNeedsBoth", Sjis("スーパー"), kNone, WordFault::kBadCharacter, "ス", 0,
                  kByBoth},
        CheckCase{"KatakanaWithLongVowelUnderOne", Sjis("スーパー"), kKatakana, WordFault::kBadLast, "ー", 3,
                  kByLongVowel},
        CheckCase{"KatakanaWithLongVowelUnderBoth", Sjis("スーパー"), kBoth, WordFault::kNone, "", 0, kNoRule},
        CheckCase{"AsciiFirst", Sjis("aあい"), kBoth, WordFault::kBadCharacter, "a", 0, kNoRule},
        CheckCase{"FullWidthBlankLast", Sjis("りんご　"), kNone, WordFault::kBadCharacter, "　", 3, kNoRule},
        CheckCase{"HalfWidthKatakana", Sjis("あｱい"), kBoth, WordFault::kBadCharacter, "ｱ", 1, kNoRule},
        CheckCase{"Kanji", Sjis("あ漢"), kBoth, WordFault::kBadCharacter, "漢", 1, kNoRule},
        CheckCase{"LoneFinalByte", std::string("\x82\xA0\x82\xA2\x82"), kNone, WordFault::kBadCharacter,
                  ShiftJisToUtf8(std::string("\x82")), 2, kNoRule}),
    [](const auto& info) { return std::string(info.param.name); });

// Decoded, the byte would show as U+FFFD, the same as other undecodable bytes, so here the raw
// byte is compared.
TEST(CheckWordTest, LoneFinalByteIsNamedByItsByte) {
  const WordCheck check = CheckWord(std::string("\x82\xA0\x82\xA2\x82"), kNone);
  EXPECT_EQ(check.character, "\x82");
}

// Every word of two units from a mixed alphabet: with every rule off (and
// folding or skip_n, which do not bear on typing), the accepted words are
// exactly IsValidWord's.
TEST(CheckWordTest, WithEveryWordRuleOffItTakesExactlyWhatIsValidWordTakes) {
  // The table's units are joined by characters outside it, so the sweep meets both accepted and
  // refused words.
  std::vector<std::string> units(KanaTable.begin(), KanaTable.end());
  for (const char* other : {"ア", "ン", "ヴ", "ヶ", "漢", "　", "ゎ", "Ａ"}) units.push_back(Sjis(other));
  // A one-byte unit puts the bytes after it at odd offsets, which tests that characters are
  // stepped through by their own size.
  units.push_back("a");
  units.push_back("\x83\x7F");
  std::size_t accepted = 0;
  for (const EndRules rules : {EndRules{}, EndRules{.fold = true}, EndRules{.skip_n = true}}) {
    for (const std::string& first : units) {
      for (const std::string& second : units) {
        // The shapes cover one, two and three units. The lone unit tests the lower limit on
        // length, and the doubled second unit puts the same character both inside and at the end.
        for (const std::string& word : {first + second, first + second + second, first}) {
          const bool valid = IsValidWord(word);
          EXPECT_EQ(CheckWord(word, rules).ok(), valid) << ShiftJisToUtf8(word);
          accepted += valid ? 1 : 0;
        }
      }
    }
  }
  // Two functions that refused every word would agree as well; this makes sure that some words
  // were really accepted.
  EXPECT_GT(accepted, 0u);
}

// Under each combination of the two rules that bear on typing, katakana get
// in only with the katakana rule and a final mark only with the long vowel
// rule; ん and ン never begin a word.
TEST(CheckWordTest, EachRuleTakesOnlyWhatItIsFor) {
  // The two needed flags name the rules a word depends on; never marks a word that no rule can
  // admit, whatever the flags say.
  struct Probe {
    const char* word;
    bool katakana_needed;
    bool long_vowel_needed;
    bool never;
  };
  const std::vector<Probe> probes = {{"ラッパ", true, false, false},  {"らっぱー", false, true, false},
                                     {"ラッパー", true, true, false}, {"ンゴ", true, false, true},
                                     {"んご", false, false, true},    {"らっぱ", false, false, false}};
  for (const EndRules rules : {kNone, kKatakana, kLongVowel, kBoth}) {
    for (const Probe& p : probes) {
      // A need counts only if its rule is off. ラッパー under the katakana rule alone meets the first
      // need but not the second, so it is expected to be refused; ンゴ stays refused under both
      // rules because of never.
      const bool expected =
          !p.never && (!p.katakana_needed || rules.katakana) && (!p.long_vowel_needed || rules.long_vowel);
      EXPECT_EQ(CheckWord(Sjis(p.word), rules).ok(), expected)
          << p.word << " katakana=" << rules.katakana << " long_vowel=" << rules.long_vowel;
    }
  }
}

// Unlike CheckWord, this takes a single kana, ん or a mark in first place, and marks alone. Empty
// text is refused, and so is text with one foreign character or a cut-off final byte, even when
// the rest is kana. ゎ is refused here too.
TEST(IsKanaTextTest, TakesKanaOfBothKindsAndMarksInAnyPlace) {
  EXPECT_TRUE(IsKanaText(Sjis("あ")));
  EXPECT_TRUE(IsKanaText(Sjis("んま")));
  EXPECT_TRUE(IsKanaText(Sjis("ーー")));
  EXPECT_TRUE(IsKanaText(Sjis("スーパー")));
  EXPECT_TRUE(IsKanaText(Sjis("あイう")));
  EXPECT_FALSE(IsKanaText(""));
  EXPECT_FALSE(IsKanaText("ab"));
  EXPECT_FALSE(IsKanaText(Sjis("す?め")));
  EXPECT_FALSE(IsKanaText(Sjis("ゎあ")));
  EXPECT_FALSE(IsKanaText(std::string("\x82\xA0\x82")));
}

}  // namespace
}  // namespace kototsuna
