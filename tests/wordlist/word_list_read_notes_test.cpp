// What a read says about files that are not plain word lists, and line ends
// kept from the read to the save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/shift_jis_text.h"
#include "wordlist/word_list_document.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {
namespace {

using Lines = std::vector<std::string>;
using testing::ReadBytes;
using testing::Sjis;
using testing::WriteBytes;

// Checks the remarks a read leaves about doubtful files, and that the line end found in a file is
// the one used when it is saved. DecodeWordList is tested on bytes in memory first; ReadWordList
// must then give the same notes for the same bytes on disk, apart from limits that only matter for
// large files and the refusal of UTF-16 with a mark. The round-trip tests carry items and format
// from the read through a WordListDocument to WriteWordListFile and compare the bytes.
const std::string kBom = "\xEF\xBB\xBF";
// Built by count, since a string made from the literal "\0" would be empty.
const std::string kNul(1, '\0');

// UTF-16 bytes of `text`, little- or big-endian, without a byte-order mark.
std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string bytes;
  for (const char16_t c : text) {
    // り is U+308A, so low is 8A and high is 30: little-endian gives 8A 30, big-endian 30 8A. For
    // CR and LF the high byte is 00, which is where the NULs in the UTF-16 cases come from.
    const char low = static_cast<char>(c & 0xFF);
    const char high = static_cast<char>(c >> 8);
    // The braces build a string of exactly two chars, so a zero byte is kept and not taken for an
    // end.
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// The start of a real PNG file: signature, then the IHDR chunk of a 16x16 image.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1F\xF3\xFF\x61", 33);

// 150 kana words, CR LF after each.
std::string LongList() {
  const char* const kana[] = {"か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と"};
  std::string list;
  // The first kana runs through all 15 while the last changes every ten words, so no pair of first
  // and last kana repeats and the 150 words are distinct. Each line is three two-byte kana plus CR
  // LF, eight bytes.
  for (int i = 0; i < 150; ++i) list += Sjis(std::string(kana[i % 15]) + "り" + kana[i / 10]) + "\r\n";
  return list;
}

// The offset just after the `n`th line end of `list`.
std::size_t AfterLine(const std::string& list, int n) {
  std::size_t pos = 0;
  // The list must have at least n line ends. Past the last one find returns npos, and adding 1
  // wraps the offset round to 0.
  for (int i = 0; i < n; ++i) pos = list.find('\n', pos) + 1;
  return pos;
}

struct NotesCase {
  const char* name;
  std::string bytes;
  // Offset of the NUL counted from 0, or empty when the read hid nothing behind a NUL.
  std::optional<std::uint64_t> stopped_at_nul;
  NotText not_text;
  std::size_t items;
};

std::ostream& operator<<(std::ostream& os, const NotesCase& c) { return os << c.name; }

std::string WithNulAfterLine4() {
  std::string list = LongList();
  // Four lines of eight bytes put the NUL at offset 32. Nothing before it moves, so the same
  // offset taken from the unchanged list is the expected one.
  list.insert(AfterLine(list, 4), kNul);
  return list;
}

class ReadNotesTest : public ::testing::TestWithParam<NotesCase> {};

TEST_P(ReadNotesTest, DecodeSaysWhatItSaw) {
  const NotesCase& c = GetParam();
  const WordListContents contents = DecodeWordList(c.bytes);
  EXPECT_EQ(contents.notes.stopped_at_nul, c.stopped_at_nul);
  EXPECT_EQ(contents.notes.not_text, c.not_text);
  EXPECT_EQ(contents.items.size(), c.items);
}

// Offsets can be counted from the bytes. In NulInsideALine, りす with CR LF takes 6 bytes and すず 4,
// so the NUL is at 10, and the cut-off すず still counts as an item. The little-endian case starts
// 8A 30 59 30 0D 00: the NUL is at 5, after a CR that closes the only item. Big-endian puts 00
// before 0D, hence 4, and a mark in front shifts 5 to 7. The PNG signature holds a CR LF and an LF
// before the NUL at 8, hence two items. ControlAfterTheNul shows that bytes behind the NUL are
// looked at too.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadNotesTest,
    ::testing::Values(
        NotesCase{"PlainList", LongList(), std::nullopt, NotText::kNo, 150},
        NotesCase{"TabsAreText", "a\tb\r\n\tc\n", std::nullopt, NotText::kNo, 2},
        // A NUL that ends the file, or NULs padding it, hide nothing.
        NotesCase{"FinalNul", Sjis("りす\r\nすずめ\r\n") + kNul, std::nullopt, NotText::kNo, 2},
        NotesCase{"NulPadding", Sjis("りす\r\nすずめ\r\n") + std::string(5000, '\0'), std::nullopt, NotText::kNo, 2},
        NotesCase{"NulAfterLine4", WithNulAfterLine4(), AfterLine(LongList(), 4), NotText::kNo, 4},
        NotesCase{"NulInsideALine", Sjis("りす\r\nすず") + kNul + Sjis("め\r\n"), 10, NotText::kNo, 2},
        NotesCase{"Png", kPng, 8, NotText::kNulBytes, 2},
        NotesCase{"Utf16LittleEndian", Utf16(u"りす\r\nすずめ\r\nめだか\r\n", false), 5, NotText::kUtf16, 1},
        NotesCase{"Utf16BigEndian", Utf16(u"りす\r\nすずめ\r\nめだか\r\n", true), 4, NotText::kUtf16, 1},
        // Its last NUL ends the file, yet is no padding.
        NotesCase{"Utf16LfLittleEndian", Utf16(u"りす\nすずめ\n", false), 5, NotText::kUtf16, 1},
        NotesCase{"Utf16AsciiLittleEndian", Utf16(u"risu\r\nsuzume\r\n", false), 1, NotText::kUtf16, 1},
        NotesCase{"Utf16WithMark", "\xFF\xFE" + Utf16(u"りす\r\n", false), 7, NotText::kUtf16, 1},
        NotesCase{"Iso2022Jp", "\x1B$B$j$9\x1B(B\r\n", std::nullopt, NotText::kControlCharacters, 1},
        NotesCase{"ControlAfterTheNul", Sjis("りす\r\n") + kNul + "\x01\x02" + Sjis("すずめ"), 6,
                  NotText::kControlCharacters, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The notes count bytes from 0 but the sentence counts from 1, so offset 41 is shown as byte 42.
// When both remarks apply, the kind of file comes first and the place of the stop second.
TEST(ReadNoticeTest, SaysWhatWasSeenAndWhereTheReadStopped) {
  EXPECT_EQ(ReadNotice({}), "");
  EXPECT_EQ(ReadNotice({std::nullopt, NotText::kControlCharacters}),
            "テキストファイルではないようです（制御文字があります）。");
  EXPECT_EQ(ReadNotice({41, NotText::kNo}),
            "42バイト目のNULバイトで読み込みを止めました。それより後ろは読み込んでいません。");
  EXPECT_EQ(ReadNotice({8, NotText::kNulBytes}),
            "テキストファイルではないようです（NULバイトがあります）。"
            "9バイト目のNULバイトで読み込みを止めました。それより後ろは読み込んでいません。");
  EXPECT_EQ(ReadNotice({3, NotText::kUtf16}),
            "テキストファイルではないようです（UTF-16で書かれているようです）。"
            "4バイト目のNULバイトで読み込みを止めました。それより後ろは読み込んでいません。");
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In a parameterised test the name contains a slash, so this path can be two folders deep;
    // create_directories below makes both levels.
    dir_ = std::filesystem::temp_directory_path() / ("kototsuna-notes-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    // A failed setup write is reported here, but the test goes on.
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
  }

  std::filesystem::path dir_;
};

using ReadWordListNotesTest = FileTest;

// UTF-16 appears here only without its mark, because with one ReadWordList refuses the file and
// there would be no notes to compare.
TEST_F(ReadWordListNotesTest, FileReadsGiveTheSameNotesAsTheirBytes) {
  for (const std::string& bytes : {LongList(), WithNulAfterLine4(), kPng, Utf16(u"りす\r\nすずめ\r\n", false),
                                   std::string("\x1B$B$j$9\x1B(B\r\n"), Sjis("りす\r\n") + std::string(100, '\0')}) {
    const WordListRead read = ReadWordList(Write("list.txt", bytes));
    ASSERT_TRUE(read.ok());
    const WordListContents decoded = DecodeWordList(bytes);
    EXPECT_EQ(read.contents.notes, decoded.notes);
    EXPECT_EQ(read.contents.items, decoded.items);
  }
}

// The look past a NUL is bounded near 65536 bytes (1 << 16). With 65536 zeros after the 14 bytes
// of words, the file ends within it and counts as padded. With 65538 zeros the end is not reached,
// so the stop is reported at 14, just as it is when real text lies 200000 bytes further on.
TEST_F(ReadWordListNotesTest, LooksOnlySoFarPastTheNul) {
  const std::string words = Sjis("りす\r\nすずめ\r\n");
  const struct {
    const char* name;
    std::string bytes;
    std::optional<std::uint64_t> stopped_at_nul;
  } cases[] = {
      // Zeros to the end of what is looked at, then the file ends: nothing unread.
      {"ZerosThenTheEnd", words + std::string(std::size_t{1} << 16, '\0'), std::nullopt},
      // Zeros beyond what is looked at: the rest is not known to be empty.
      {"ZerosBeyondTheLook", words + std::string((std::size_t{1} << 16) + 2, '\0'), words.size()},
      {"TextFarBehindZeros", words + std::string(200000, '\0') + "x", words.size()},
      // A NUL in the second block of the read is found there.
      {"NulInTheSecondBlock", std::string(70000, 'a') + kNul + "b", 70000},
  };
  for (const auto& c : cases) {
    const WordListRead read = ReadWordList(Write("list.txt", c.bytes));
    ASSERT_TRUE(read.ok()) << c.name;
    EXPECT_EQ(read.contents.notes.stopped_at_nul, c.stopped_at_nul) << c.name;
    EXPECT_EQ(read.contents.notes.not_text, NotText::kNo) << c.name;
  }
}

// The mark alone is enough for the refusal, as the two-byte file shows, and a refused read leaves
// no items behind.
TEST_F(ReadWordListNotesTest, Utf16WithAByteOrderMarkIsRefused) {
  for (const std::string& bytes : {"\xFF\xFE" + Utf16(u"りす\r\nすずめ\r\n", false),
                                   "\xFE\xFF" + Utf16(u"りす\r\nすずめ\r\n", true), std::string("\xFF\xFE")}) {
    const WordListRead read = ReadWordList(Write("list.txt", bytes));
    EXPECT_EQ(read.failure, ReadFailure::kUtf16);
    EXPECT_TRUE(read.contents.items.empty());
  }
  EXPECT_EQ(ReadFailureMessage(ReadFailure::kUtf16),
            "UTF-16のファイルは読み込めません。UTF-8かShift-JISで保存し直してください。");
  // UTF-8's mark is no UTF-16 mark.
  EXPECT_TRUE(ReadWordList(Write("utf8.txt", kBom + "りす\r\n")).ok());
}

// Without a line end the answer is CR LF. The search ends at a NUL, as the read does: an LF behind
// it is ignored, and a CR right before it counts as a lone CR, not as half of a CR LF.
TEST(FirstLineEndTest, IsTheFirstOne) {
  const struct {
    std::string bytes;
    LineEnd line_end;
  } cases[] = {
      {"", LineEnd::kCrLf},
      {"ab", LineEnd::kCrLf},
      {"ab\r\ncd\n", LineEnd::kCrLf},
      {"ab\ncd\r\n", LineEnd::kLf},
      {"ab\rcd\r\n", LineEnd::kCr},
      {"ab\r", LineEnd::kCr},
      {"\n\r", LineEnd::kLf},
      {"ab" + kNul + "\n", LineEnd::kCrLf},
      {"ab\r" + kNul + "\n", LineEnd::kCr},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstLineEnd(c.bytes), c.line_end) << c.bytes;
}

// Each encoding with each line end, read into a document and saved over its
// file unchanged: the file stays byte for byte the same.
struct RoundTripCase {
  const char* name;
  std::string utf8;  // the file's text, converted per encoding below
  LineEnd line_end;
};

std::ostream& operator<<(std::ostream& os, const RoundTripCase& c) { return os << c.name; }

const RoundTripCase kRoundTrips[] = {
    {"CrLf", "りす\r\nすずめ\r\n\r\nab\r\n", LineEnd::kCrLf},
    {"Lf", "りす\nすずめ\n\nab\n", LineEnd::kLf},
    {"Cr", "りす\rすずめ\r\rab\r", LineEnd::kCr},
};

// The values index the name table in RoundTripName, so both must keep the same order.
enum class Encoding { kShiftJis, kUtf8, kUtf8WithMark };

std::string InEncoding(const std::string& utf8, Encoding encoding) {
  switch (encoding) {
    case Encoding::kShiftJis:
      return Sjis(utf8);
    case Encoding::kUtf8:
      return utf8;
    case Encoding::kUtf8WithMark:
      return kBom + utf8;
  }
  // Reached only by a value that matches no enumerator; without it such a value would run off the
  // end of the function, which is undefined behaviour.
  return {};
}

// FileTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LineEndRoundTripTest : public FileTest,
                             public ::testing::WithParamInterface<std::tuple<RoundTripCase, Encoding>> {};

TEST_P(LineEndRoundTripTest, SavedBackByteForByteThroughTheDocument) {
  const auto& [c, encoding] = GetParam();
  const std::string original = InEncoding(c.utf8, encoding);
  const std::string path = Write("list.txt", original);
  WordListRead read = ReadWordList(path);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.contents.format.line_end, c.line_end);
  EXPECT_FALSE(read.contents.notes.any());

  WordListDocument document;
  // Items and format are moved out of `read`, so from here on only the document may be asked for
  // them.
  document.Load(std::move(read.contents.items), path, std::move(read.contents.format));
  ASSERT_TRUE(WriteWordListFile(path, document.items(), document.format()));
  EXPECT_EQ(ReadBytes(path), original);

  // A word added goes in with the same line end.
  ASSERT_EQ(document.Add(Sjis("めだか"), EndRules{}), WordListDocument::AddOutcome::kAdded);
  ASSERT_TRUE(WriteWordListFile(path, document.items(), document.format()));
  // The document takes the word as Shift-JIS in every case, while the file must hold it in its own
  // encoding. A byte-order mark stays at the front, as part of `original`, and is not written
  // again.
  const std::string added = encoding == Encoding::kShiftJis ? Sjis("めだか") : std::string("めだか");
  EXPECT_EQ(ReadBytes(path), original + added + std::string(LineEndBytes(c.line_end)));
}

// Joins both parts into names such as CrLfUtf8WithMark. GoogleTest needs them unique, and the
// three texts with three encodings give nine.
std::string RoundTripName(const ::testing::TestParamInfo<std::tuple<RoundTripCase, Encoding>>& info) {
  static const char* const kEncodings[] = {"ShiftJis", "Utf8", "Utf8WithMark"};
  return std::string(std::get<0>(info.param).name) + kEncodings[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Lists, LineEndRoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(kRoundTrips),
                                            ::testing::Values(Encoding::kShiftJis, Encoding::kUtf8,
                                                              Encoding::kUtf8WithMark)),
                         RoundTripName);

// The save adds the missing line end, so a file of 4 bytes becomes 6. A document that was never
// loaded gets the same result from its default format: Shift-JIS with CR LF.
TEST_F(FileTest, ListsWithoutALineEndAndNewListsGetCrLf) {
  const std::string path = Write("list.txt", Sjis("りす"));
  WordListRead read = ReadWordList(path);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.contents.format.line_end, LineEnd::kCrLf);
  ASSERT_TRUE(WriteWordListFile(path, read.contents.items, read.contents.format));
  EXPECT_EQ(ReadBytes(path), Sjis("りす\r\n"));

  WordListDocument fresh;
  ASSERT_EQ(fresh.Add(Sjis("りす"), EndRules{}), WordListDocument::AddOutcome::kAdded);
  ASSERT_TRUE(WriteWordListFile(path, fresh.items(), fresh.format()));
  EXPECT_EQ(ReadBytes(path), Sjis("りす\r\n"));
}

// The bytes may change but the items may not. In the second case CR closes a, LF closes b and the
// next CR closes an empty item; written with CR throughout, that empty item is the doubled CR
// after b.
TEST_F(FileTest, MixedLineEndsAreAllWrittenAsTheFirstAndReadBackAsTheSameItems) {
  const struct {
    std::string bytes;
    std::string written;
  } cases[] = {
      {"a\nb\r\nc\rd", "a\nb\nc\nd\n"},
      {"a\rb\n\rc", "a\rb\r\rc\r"},
      {"a\r\nb\n", "a\r\nb\r\n"},
  };
  for (const auto& c : cases) {
    const std::string path = Write("list.txt", c.bytes);
    const WordListRead read = ReadWordList(path);
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(WriteWordListFile(path, read.contents.items, read.contents.format));
    EXPECT_EQ(ReadBytes(path), c.written);
    EXPECT_EQ(ReadWordList(path).contents.items, read.contents.items);
  }
}

TEST_F(FileTest, DocumentForgetsTheNoticeOnceItsFileIsSaved) {
  WordListDocument document;
  document.Load({Sjis("りす")}, "a.txt", {}, "notice");
  EXPECT_EQ(document.file_notice(), "notice");
  document.MarkSaved("a.txt");
  EXPECT_EQ(document.file_notice(), "");
  // The notice is loaded again because MarkSaved has already cleared it; otherwise the check after
  // Reset would pass without Reset doing anything.
  document.Load({Sjis("りす")}, "a.txt", {}, "notice");
  document.Reset();
  EXPECT_EQ(document.file_notice(), "");
}

}  // namespace
}  // namespace kototsuna
