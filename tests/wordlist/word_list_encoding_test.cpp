// Reading UTF-8 and Shift-JIS list files, counting what is not a word, and
// saving a list back in the encoding it was read in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "kana/shift_jis.h"
#include "support/shift_jis_text.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {
namespace {

using Lines = std::vector<std::string>;

// Feeds raw bytes to DecodeWordList and checks the items, the format to save in, the lines that
// could not be converted, the counts and the rule effects. Items are held as Shift-JIS whichever
// encoding the file used, so the format has to travel with them from the read to the save, where
// LinesInFormat or WriteWordListFile turns them back. Tables of named cases drive the decoding,
// counting and save-back tests. The later tests do the same through ReadWordList on real files in
// a temporary folder, and the last one checks the sample list kept in the source tree.
const std::string kBom = "\xEF\xBB\xBF";

using testing::Sjis;

// One input and what the read must make of it. Line numbers in `unrepresentable` count from 1, and
// blank lines would count too, since they are items.
struct DecodeCase {
  const char* name;
  std::string bytes;
  Lines items;
  TextEncoding encoding;
  bool bom;
  std::vector<UnrepresentableLine> unrepresentable;
};

// GoogleTest prints the parameter when a case fails; this makes it print the case's name instead
// of a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.name; }

class DecodeWordListTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeWordListTest, ReadsItems) {
  const WordListContents contents = DecodeWordList(GetParam().bytes);
  EXPECT_EQ(contents.items, GetParam().items);
  EXPECT_EQ(contents.format.encoding, GetParam().encoding);
  EXPECT_EQ(contents.format.byte_order_mark, GetParam().bom);
  EXPECT_EQ(contents.unrepresentable, GetParam().unrepresentable);
}

constexpr auto kSjis = TextEncoding::kShiftJis;
constexpr auto kUtf8 = TextEncoding::kUtf8;
constexpr auto kNotInSjis = Utf8LineProblem::kNotInShiftJis;
constexpr auto kMalformed = Utf8LineProblem::kMalformed;

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeWordListTest,
    ::testing::Values(
        DecodeCase{"ShiftJisAsBefore",
                   Sjis("りす\r\nすずめ\n\rab"),
                   {Sjis("りす"), Sjis("すずめ"), "", "ab"},
                   kSjis,
                   false,
                   {}},
        DecodeCase{
            "ShiftJisInvalidBytesKept", "\x82\xA0\xFF\x82\r\n\x81", {"\x82\xA0\xFF\x82", "\x81"}, kSjis, false, {}},
        DecodeCase{
            "ShiftJisNulStops", Sjis("りす") + std::string("\r\nab\0りす", 11), {Sjis("りす"), "ab"}, kSjis, false, {}},
        DecodeCase{"HalfWidthKatakana", "\xB1\xB2\r\n", {"\xB1\xB2"}, kSjis, false, {}},
        DecodeCase{"Utf8Kana", "りす\nすずめ\r\n\r\nab\n", {Sjis("りす"), Sjis("すずめ"), "", "ab"}, kUtf8, false, {}},
        DecodeCase{"Utf8WaveDash", "と\u301Cと\r\n", {"\x82\xC6\x81\x60\x82\xC6"}, kUtf8, false, {}},
        DecodeCase{"BomIsNotPartOfTheFirstWord", kBom + "りす\r\n", {Sjis("りす")}, kUtf8, true, {}},
        DecodeCase{"BomOnly", kBom, {}, kUtf8, true, {}},
        DecodeCase{"BomThenLineEnd", kBom + "\r\n", {""}, kUtf8, true, {}},
        DecodeCase{"BomThenShiftJisIsReportedNotGuessed",
                   kBom + Sjis("あ") + "\r\nab\r\n" + Sjis("い"),
                   {"??", "ab", "??"},
                   kUtf8,
                   true,
                   {{1, kMalformed}, {3, kMalformed}}},
        DecodeCase{"EmojiLinesReported",
                   "りす\r\n\U0001F600\r\nあ\U0001F600い\r\n",
                   {Sjis("りす"), "?", "\x82\xA0?\x82\xA2"},
                   kUtf8,
                   false,
                   {{2, kNotInSjis}, {3, kNotInSjis}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The three inputs are plain Shift-JIS, a lone lead byte followed by a cut-off UTF-8 mark, and
// UTF-8 text without a mark. The bytes of 日本, E6 97 A5 E6 9C AC, also fit Shift-JIS as two pairs
// and two half-width katakana, and this test holds the detection to that reading.
TEST(DecodeWordListTest, ShiftJisItemsAreParseWordListsItems) {
  // Whatever the detection, a Shift-JIS reading adds nothing to the split.
  for (const std::string& bytes :
       {Sjis("りす\r\nすいか\rかめ"), std::string("\x82\r\n\xEF\xBB"), std::string("日本\r\n")}) {
    const WordListContents contents = DecodeWordList(bytes);
    ASSERT_EQ(contents.format.encoding, kSjis);
    EXPECT_EQ(contents.items, ParseWordList(bytes));
    EXPECT_TRUE(contents.unrepresentable.empty());
  }
}

struct CountCase {
  const char* name;
  Lines items;
  // In order: distinct words, empty items, invalid items, repeats of a word, and words left out by
  // skip_n. Each item falls under one of them, so in every case here the counts add up to the
  // number of items.
  ItemCounts counts;
  EndRules rules = {};
};

std::ostream& operator<<(std::ostream& os, const CountCase& c) { return os << c.name; }

class CountItemsTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountItemsTest, Counts) { EXPECT_EQ(CountItems(GetParam().items, GetParam().rules), GetParam().counts); }

// EveryKind has nine items: りす, すずめ and んま are the three words, two items are empty, ab and the
// lone byte 82 are invalid, and りす comes back twice, giving 3, 2, 2, 2. In EndingInNLeftOut the
// second みかん counts as a duplicate and not as a second word left out, so the result is one word,
// one duplicate and two left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountItemsTest,
    ::testing::Values(
        CountCase{"Nothing", {}, {0, 0, 0, 0}}, CountCase{"OnlyWords", {Sjis("りす"), Sjis("すずめ")}, {2, 0, 0, 0}},
        // んま is counted as a word: the search chains it after a word ending in ん.
        CountCase{"EveryKind",
                  {Sjis("りす"), "", Sjis("りす"), "ab", Sjis("すずめ"), Sjis("りす"), "", "\x82", Sjis("んま")},
                  {3, 2, 2, 2}},
        // Equal invalid items are invalid, not duplicates.
        CountCase{"RepeatedInvalid", {"ab", "ab", Sjis("す?め"), Sjis("す?め")}, {0, 0, 4, 0}},
        // One kana links to itself in the search, so it is a word.
        CountCase{"OneKanaIsAWord", {Sjis("あ"), Sjis("あ")}, {1, 0, 0, 1}},
        // A final ー is the word's tail when the rule is off: still a word.
        CountCase{"SameKanaOtherBytesIsNoDuplicate", {Sjis("かめ"), Sjis("かめー"), Sjis("がめ")}, {3, 0, 0, 0}},
        // The search chains katakana as their own kana without the rule.
        CountCase{"KatakanaAreWords", {Sjis("アイス"), Sjis("スイカ"), Sjis("スイカ")}, {2, 0, 0, 1}},
        CountCase{"KatakanaUnderTheRule", {Sjis("アイス"), Sjis("スイカ")}, {2, 0, 0, 0}, EndRules{.katakana = true}},
        CountCase{"EndingInNWithoutTheRule", {Sjis("みかん"), Sjis("ラーメン"), Sjis("りす")}, {3, 0, 0, 0}},
        CountCase{"EndingInNLeftOut",
                  {Sjis("みかん"), Sjis("ラーメン"), Sjis("りす"), Sjis("みかん")},
                  {1, 0, 0, 1, 2},
                  EndRules{.katakana = true, .skip_n = true}},
        // Without the katakana rule ン is not ん: skip_n keeps it.
        CountCase{"KatakanaNKeptWithoutTheKatakanaRule",
                  {Sjis("みかん"), Sjis("ラーメン")},
                  {1, 0, 0, 0, 1},
                  EndRules{.skip_n = true}},
        CountCase{"MarksAloneHaveNoTailUnderTheRule",
                  {Sjis("ーー"), Sjis("かー")},
                  {1, 0, 1, 0},
                  EndRules{.long_vowel = true}},
        CountCase{"MarksAloneLinkWithoutTheRule", {Sjis("ーー"), Sjis("かー")}, {2, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The emoji line is converted to "?" before the counting, so it shows up as the one invalid item.
// すずめ has no line end after it and still counts.
TEST(DecodeWordListTest, CountsComeWithTheRead) {
  const WordListContents contents = DecodeWordList(kBom + "りす\r\nりす\r\n\r\n\U0001F600\r\nすずめ");
  EXPECT_EQ(contents.counts, (ItemCounts{2, 1, 1, 1}));
}

// Each word touches one rule: アイス is katakana, かー ends in the long vowel mark and みかん ends in ん.
// With the rules off all three are words and the effects report one for each. With the rules on
// the effects are back at their default value and みかん moves to the left-out count.
TEST(DecodeWordListTest, CountsAndRuleEffectsAreUnderTheRulesGiven) {
  const std::string bytes = Sjis("アイス\r\nかー\r\nみかん\r\n");
  const WordListContents off = DecodeWordList(bytes);
  EXPECT_EQ(off.counts, (ItemCounts{3, 0, 0, 0}));
  EXPECT_EQ(off.effects, (RuleEffects{1, 1, 0, 1, false}));
  const WordListContents on = DecodeWordList(bytes, EndRules{.katakana = true, .long_vowel = true, .skip_n = true});
  EXPECT_EQ(on.counts, (ItemCounts{2, 0, 0, 0, 1}));
  EXPECT_EQ(on.effects, RuleEffects{});
}

// Files written as the program writes (CR LF after every line) come back
// byte for byte when saved in the format they were read in.
class SaveBackTest : public ::testing::TestWithParam<std::string> {};

// A character replaced by "?" could not be restored, so the comparison only makes sense once
// nothing was unrepresentable.
TEST_P(SaveBackTest, IsByteIdentical) {
  const WordListContents contents = DecodeWordList(GetParam());
  ASSERT_TRUE(contents.unrepresentable.empty());
  EXPECT_EQ(JoinLinesCrLf(LinesInFormat(contents.items, contents.format)), GetParam());
}

// Invalid Shift-JIS bytes must survive unchanged. Among the UTF-8 files, U+301C and U+FF5E share
// one Shift-JIS code, 81 60, so the items alone cannot tell which one to write; the format has to
// remember it. Each file here uses only one of the two, which is what makes an exact copy
// possible.
INSTANTIATE_TEST_SUITE_P(Files, SaveBackTest,
                         ::testing::Values(Sjis("りす\r\nすずめ\r\n\r\nab\r\n"),
                                           std::string("\x82\xA0\xFF\x82\r\n\xB1\r\n"), "りす\r\nすずめ\r\n\r\nab\r\n",
                                           kBom + "りす\r\nすずめ\r\n", kBom + "\r\n",
                                           "と\u301Cと\r\n\u00A5100\r\n\u2212\u2016\u2014\r\nｱｲ\r\n",
                                           "と\uFF5Eと\r\nりす\r\n"));

// U+FF5E comes first and appears twice, yet all three lines are saved with U+301C: one spelling is
// used for the whole list, and a file that mixes both does not come back byte for byte.
TEST(SaveBackTest, TwoSpellingsOfOneCharacterBecomeTheFirstAlternate) {
  const WordListContents contents = DecodeWordList("と\uFF5Eと\r\nと\u301Cと\r\nと\uFF5Eと\r\n");
  ASSERT_EQ(contents.format.encoding, kUtf8);
  EXPECT_EQ(contents.items[0], contents.items[1]);
  EXPECT_EQ(LinesInFormat(contents.items, contents.format), (Lines{"と\u301Cと", "と\u301Cと", "と\u301Cと"}));
}

TEST(SaveBackTest, EditedUtf8ListSavesEveryItemAsUtf8) {
  WordListContents contents = DecodeWordList(kBom + "りす\r\nすずめ\r\n");
  // The byte-order mark belongs to the format, not to the first item. Removing りす therefore leaves
  // the mark in front of すずめ, the new first line.
  contents.items.erase(contents.items.begin());
  contents.items.push_back(Utf8ToShiftJis("めだか"));
  EXPECT_EQ(LinesInFormat(contents.items, contents.format), (Lines{kBom + "すずめ", "めだか"}));
  // The mark is written as part of the first line, so a list without items gives no lines and no
  // mark.
  contents.items.clear();
  EXPECT_EQ(LinesInFormat(contents.items, contents.format), Lines{});
}

// The sentence depends on which problems occur: one wording for characters missing from Shift-JIS,
// a longer one when malformed bytes are among them. The count covers all lines, but only the first
// five numbers are listed, so six lines give "1, 2, 3, 4, 5, …".
TEST(ConversionNoticeTest, NamesTheFirstLines) {
  EXPECT_EQ(ConversionNotice({}), "");
  EXPECT_EQ(ConversionNotice({{2, kNotInSjis}, {9, kNotInSjis}}),
            "2行にShift-JISにない文字があり、「?」として読み込みました（2, 9行目）。");
  EXPECT_EQ(ConversionNotice(
                {{1, kMalformed}, {2, kNotInSjis}, {3, kMalformed}, {4, kMalformed}, {5, kMalformed}, {6, kMalformed}}),
            "6行にShift-JISにない文字かUTF-8として読めないバイトがあり、「?」として読み込みました（1, 2, 3, 4, 5, "
            "…行目）。");
}

class ReadWordListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("kototsuna-wle-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that ended before TearDown may have left a folder under the same name.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const char* name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps CR and LF as given. The temporary stream closes at the end of this
    // statement, so the bytes are in the file before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

// Opening a FIFO that has no writer normally blocks, so a reader that opened it that way would
// hang here. /dev/zero starts with a NUL and could pass for an empty list if its type were not
// checked. ReadWordListFile reports the same failures without the reason, as an empty optional.
TEST_F(ReadWordListTest, SaysWhyAFileCannotBeRead) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    ReadFailure failure;
  } cases[] = {
      {(dir_ / "missing.txt").string(), ReadFailure::kCannotOpen},
      {dir_.string(), ReadFailure::kIsFolder},
      {"/dev/zero", ReadFailure::kNotRegularFile},
      {fifo, ReadFailure::kNotRegularFile},
  };
  for (const auto& c : cases) {
    const WordListRead read = ReadWordList(c.path);
    EXPECT_EQ(read.failure, c.failure) << c.path;
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(ReadWordListFile(c.path).has_value()) << c.path;
  }
}

TEST_F(ReadWordListTest, EveryFailureHasItsOwnSentence) {
  // Listed by hand: a new ReadFailure value is covered only once it is added here.
  const ReadFailure failures[] = {ReadFailure::kCannotOpen, ReadFailure::kIsFolder,  ReadFailure::kNotRegularFile,
                                  ReadFailure::kTooLarge,   ReadFailure::kReadError, ReadFailure::kUtf16};
  std::set<std::string_view> seen;
  for (ReadFailure failure : failures) {
    const std::string_view text = ReadFailureMessage(failure);
    EXPECT_TRUE(text.ends_with("。")) << text;
    // insert reports false for a text already seen, which exposes two failures sharing a sentence.
    // The set holds views, so the messages must outlive the call that returns them.
    EXPECT_TRUE(seen.insert(text).second) << text;
  }
  EXPECT_EQ(ReadFailureMessage(ReadFailure::kNone), "");
}

TEST_F(ReadWordListTest, Utf8FileReadsAsShiftJisItemsThroughBothFunctions) {
  const std::string path = Write("utf8.txt", kBom + "りす\r\nすずめ\r\nりす\r\n\U0001F600\r\n");
  const WordListRead read = ReadWordList(path);
  ASSERT_TRUE(read.ok());
  const Lines items = {Sjis("りす"), Sjis("すずめ"), Sjis("りす"), "?"};
  EXPECT_EQ(read.contents.items, items);
  EXPECT_EQ(read.contents.format.encoding, kUtf8);
  EXPECT_TRUE(read.contents.format.byte_order_mark);
  EXPECT_EQ(read.contents.unrepresentable, (std::vector<UnrepresentableLine>{{4, kNotInSjis}}));
  // りす and すずめ are the two words, "?" is the invalid item and the second りす is the duplicate.
  EXPECT_EQ(read.contents.counts, (ItemCounts{2, 0, 1, 1}));
  EXPECT_EQ(ReadWordListFile(path), items);
}

TEST_F(ReadWordListTest, FilesSavedBackAreUnchanged) {
  for (const std::string& original :
       {std::string("りす\r\nす\u301Cめ\r\n\r\n"), kBom + "りす\r\n", Sjis("りす\r\nすずめ\r\n") + "\xFF\r\n"}) {
    const std::string path = Write("list.txt", original);
    const WordListRead read = ReadWordList(path);
    ASSERT_TRUE(read.ok());
    // This overwrites the file that was just read, so the comparison below relies on the copy in
    // `original`.
    ASSERT_TRUE(WriteWordListFile(path, read.contents.items, read.contents.format));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
  }
}

TEST_F(ReadWordListTest, EditedListIsSavedInTheFormatItWasReadIn) {
  const std::string path = Write("list.txt", kBom + "りす\r\n");
  WordListRead read = ReadWordList(path);
  ASSERT_TRUE(read.ok());
  // The new item is given as Shift-JIS although the file is UTF-8; the conversion happens in the
  // write.
  read.contents.items.push_back(Sjis("すずめ"));
  ASSERT_TRUE(WriteWordListFile(path, read.contents.items, read.contents.format));
  const WordListRead again = ReadWordList(path);
  EXPECT_EQ(again.contents.items, read.contents.items);
  EXPECT_EQ(again.contents.format, read.contents.format);
  EXPECT_FALSE(
      WriteWordListFile((dir_ / "no-such-folder" / "list.txt").string(), read.contents.items, read.contents.format));
}

// Whoever edits the sample list must keep it at 100 distinct words in Shift-JIS, without blank
// lines and with CR LF after every line, the last one included.
TEST(SampleListTest, ShippedScreenshotListIsShiftJisWordsThatSaveBackUnchanged) {
  std::ifstream in(std::string(KOTOTSUNA_SOURCE_DIR) + "/docs/screenshot-list.txt", std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const WordListContents contents = DecodeWordList(bytes);
  EXPECT_EQ(contents.format, WordListFormat{});
  EXPECT_EQ(contents.counts, (ItemCounts{100, 0, 0, 0}));
  EXPECT_EQ(JoinLinesCrLf(LinesInFormat(contents.items, contents.format)), bytes);
}

}  // namespace
}  // namespace kototsuna
