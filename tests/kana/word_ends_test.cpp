// A word's ends under each end rule, from the rules' own examples, and
// against the plain reading of the rules on every kana and mark.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "kana/word_ends.h"
#include "reference/literal_ends.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::Sjis;

// Checks EndsOf, which finds the head and tail a word links by and says whether it can link at
// all. Fixed rows cover the rules alone and together, along with marks, odd bytes and items that
// are too short. A sweep then compares EndsOf with a second reading of the same rules,
// literal::PlainEndsOf, on every two-byte unit of four lead bytes. Words on which they differ are
// printed as byte pairs, since many of them are not readable text.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned because a plain char may be signed; 82 would then be negative,
  // and shifting it would index before the digits.
  for (const unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

constexpr EndRules kNone{};
constexpr EndRules kFold{.fold = true};
constexpr EndRules kKatakana{.katakana = true};
constexpr EndRules kKatakanaFold{.fold = true, .katakana = true};
constexpr EndRules kLongVowel{.long_vowel = true};
constexpr EndRules kSkipN{.skip_n = true};
constexpr EndRules kAll{.fold = true, .katakana = true, .long_vowel = true, .skip_n = true};

// The expected ends are given as the rules leave them, so they need not occur in the word. Items
// that are too short still have ends, equal to the item itself, and only the use tells them apart.
struct EndsCase {
  const char* name;
  std::string word;  // Shift-JIS bytes
  EndRules rules;
  std::string head;  // Shift-JIS bytes
  std::string tail;
  EndUse use;
};

std::ostream& operator<<(std::ostream& os, const EndsCase& c) { return os << c.name; }

const std::vector<EndsCase>& EndsCases() {
  // The rows fix the order of the steps: final marks come off, then katakana become hiragana, then
  // folding applies. スーパー under every rule loses its last ー, leaving パ, which becomes ぱ and then
  // は. Folding works on hiragana, so ガ stays as it is under folding alone. Ends are two bytes wide
  // wherever they fall: in 61 81 5B the mark comes off the end and leaves one byte, too few for a
  // tail, while the head is still 61 81.
  static const std::vector<EndsCase> cases = {
      {"SuupaaWithEveryRule", Sjis("スーパー"), kAll, Sjis("す"), Sjis("は"), EndUse::kLinks},
      {"SuupaaLongVowelOnly", Sjis("スーパー"), kLongVowel, Sjis("ス"), Sjis("パ"), EndUse::kLinks},
      {"SuupaaWithoutRules", Sjis("スーパー"), kNone, Sjis("ス"), Sjis("ー"), EndUse::kLinks},
      {"RaamenWithEveryRule", Sjis("ラーメン"), kAll, Sjis("ら"), Sjis("ん"), EndUse::kEndsInN},
      {"RaamenKeptWithoutSkipN", Sjis("ラーメン"), EndRules{.katakana = true, .long_vowel = true}, Sjis("ら"),
       Sjis("ん"), EndUse::kLinks},
      {"KatakanaNWithoutKatakanaRule", Sjis("ラーメン"), EndRules{.long_vowel = true, .skip_n = true}, Sjis("ラ"),
       Sjis("ン"), EndUse::kLinks},
      {"HiraganaNLeftOut", Sjis("みかん"), kSkipN, Sjis("み"), Sjis("ん"), EndUse::kEndsInN},
      {"GakkouWithEveryRule", Sjis("がっこう"), kAll, Sjis("か"), Sjis("う"), EndUse::kLinks},
      {"MarksAloneHaveNoTail", Sjis("ーー"), kLongVowel, Sjis("ー"), "", EndUse::kNoTail},
      {"MarksAloneWithEveryRule", Sjis("ーー"), kAll, Sjis("ー"), "", EndUse::kNoTail},
      {"MarksAloneWithoutTheRule", Sjis("ーー"), kNone, Sjis("ー"), Sjis("ー"), EndUse::kLinks},
      {"WaveDashesAndMarks", Sjis("ね～ー～"), kLongVowel, Sjis("ね"), Sjis("ね"), EndUse::kLinks},
      {"HeadKeepsItsMark", Sjis("ーあ"), kLongVowel, Sjis("ー"), Sjis("あ"), EndUse::kLinks},
      {"OddByteBeforeAMark", "a\x81\x5B", kLongVowel, "a\x81", "", EndUse::kNoTail},
      {"OddByteThenAUnit", "a\x82\xA0", kNone, "a\x82", Sjis("あ"), EndUse::kLinks},
      {"VuWithFold", Sjis("ヴ"), kKatakanaFold, Sjis("う"), Sjis("う"), EndUse::kLinks},
      {"VuWithoutFold", Sjis("ヴ"), kKatakana, Sjis("ヴ"), Sjis("ヴ"), EndUse::kLinks},
      {"VuFoldedWithoutKatakana", Sjis("ヴ"), kFold, Sjis("ヴ"), Sjis("ヴ"), EndUse::kLinks},
      {"SmallKaAndKe", Sjis("ヵヶ"), kKatakana, Sjis("か"), Sjis("け"), EndUse::kLinks},
      {"SmallKaAndKeFolded", Sjis("ヵヶ"), kKatakanaFold, Sjis("か"), Sjis("け"), EndUse::kLinks},
      {"SmallAFolded", Sjis("ァァ"), kKatakanaFold, Sjis("あ"), Sjis("あ"), EndUse::kLinks},
      {"SmallAUnfolded", Sjis("ァァ"), kKatakana, Sjis("ぁ"), Sjis("ぁ"), EndUse::kLinks},
      {"SmallTsuFolded", Sjis("ガッ"), kKatakanaFold, Sjis("か"), Sjis("つ"), EndUse::kLinks},
      {"FoldAloneLeavesKatakana", Sjis("ガッ"), kFold, Sjis("ガ"), Sjis("ッ"), EndUse::kLinks},
      {"Wo", Sjis("ヲン"), kKatakana, Sjis("を"), Sjis("ん"), EndUse::kLinks},
      {"KatakanaN", Sjis("ン"), EndRules{.katakana = true, .skip_n = true}, Sjis("ん"), Sjis("ん"), EndUse::kEndsInN},
      {"KatakanaNSkipNOnly", Sjis("ン"), kSkipN, Sjis("ン"), Sjis("ン"), EndUse::kLinks},
      {"HalfWidthKatakanaStays", "\xB1\xB2", kAll, "\xB1\xB2", "\xB1\xB2", EndUse::kLinks},
      {"OneByteItem", "a", kAll, "a", "a", EndUse::kTooShort},
      {"HalfWidthOneByteItem", "\xB1", kKatakana, "\xB1", "\xB1", EndUse::kTooShort},
      {"EmptyItem", "", kAll, "", "", EndUse::kTooShort},
  };
  return cases;
}

class EndsOfTest : public ::testing::TestWithParam<EndsCase> {};

TEST_P(EndsOfTest, ReadsTheEnds) {
  const EndsCase& c = GetParam();
  const WordEnds ends = EndsOf(c.word, c.rules);
  EXPECT_EQ(ends.head.view(), c.head);
  EXPECT_EQ(ends.tail.view(), c.tail);
  EXPECT_EQ(ends.use, c.use);
  // kEndsInN, kNoTail and kTooShort must all count as not linking.
  EXPECT_EQ(ends.links(), c.use == EndUse::kLinks);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndsOfTest, ::testing::ValuesIn(EndsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every unit of the kana rows and marks (lead bytes 81 to 84), alone and
// with another unit, an odd byte or final marks around it, under all
// sixteen combinations of the rules.
TEST(EndsOfTest, AgreesWithThePlainReadingOnEveryKana) {
  // Four lead bytes with 188 trail bytes each give 752 units; seven words from each under sixteen
  // rule sets make 84,224 comparisons.
  std::vector<std::string> units;
  for (int lead = 0x81; lead <= 0x84; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      // 7F is not a trail byte in Shift-JIS.
      if (trail == 0x7F) continue;
      units.push_back(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  const std::string mark = Sjis("ー");
  const std::string wave = Sjis("～");
  int disagreements = 0;
  // Each of the four low bits switches one rule, so counting from 0 to 15 meets every combination
  // once, and the number printed on a failure identifies the rule set.
  for (int bits = 0; bits < 16; ++bits) {
    const EndRules rules{
        .fold = (bits & 1) != 0, .katakana = (bits & 2) != 0, .long_vowel = (bits & 4) != 0, .skip_n = (bits & 8) != 0};
    for (const std::string& unit : units) {
      // The leading "a" moves the unit to an odd offset and puts two marks in a row at the end.
      // With "a" last, the final two bytes are the unit's trail byte and the "a". The first byte
      // alone makes an item that is too short.
      for (const std::string& word : {unit, Sjis("か") + unit, unit + Sjis("さ"), unit + mark, "a" + unit + wave + mark,
                                      unit + "a", unit.substr(0, 1)}) {
        const WordEnds ends = EndsOf(word, rules);
        const literal::PlainEnds plain = literal::PlainEndsOf(word, rules);
        // PlainEnds has separate flags where EndsOf has one use, so linking, the end in ん and the
        // missing tail are each compared. kTooShort has no flag of its own here and shows only as
        // a word that does not link.
        const bool same = ends.head.view() == plain.head && ends.tail.view() == plain.tail &&
                          ends.links() == plain.links && (ends.use == EndUse::kEndsInN) == plain.ends_in_n &&
                          (ends.use == EndUse::kNoTail) == !plain.has_tail;
        // The counter moves only on a disagreement and goes on past ten, but only the first ten
        // are printed, so that one broken rule does not flood the log.
        if (!same && ++disagreements <= 10) {
          ADD_FAILURE() << "rules " << bits << ", word " << Hex(word);
        }
      }
    }
  }
  // Gives the full number of disagreements, including those not printed.
  EXPECT_EQ(disagreements, 0);
}

}  // namespace
}  // namespace kototsuna
