// Reading and writing word list files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/file_bytes.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {
namespace {

using Lines = std::vector<std::string>;

// Checks how ParseWordList splits bytes into items, then how ReadWordListFile and WriteTextFile
// treat real files. The splitting cases run in memory from a table; the file tests each work in a
// temporary folder that is made before the test and removed after it. Reading and writing are
// checked against each other: items written with CR LF after each must read back as the same
// items, including empty ones and bytes that are not valid text.
struct ParseCase {
  const char* name;
  std::string bytes;
  Lines items;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

class ParseWordListTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseWordListTest, Splits) { EXPECT_EQ(ParseWordList(GetParam().bytes), GetParam().items); }

// A line end closes an item and does not open another, so "ab\r\n" is one item and "\r\n" is one
// empty item. In BlankLinesAreItems, CR LF closes a, the next CR LF and the LF close an empty item
// each, and the last CR LF closes one more after b. A NUL ends the read but keeps the unfinished
// item before it, here cd. The NUL cases pass a length because the literal would otherwise end at
// the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseWordListTest,
    ::testing::Values(ParseCase{"Empty", "", {}}, ParseCase{"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}},
                      ParseCase{"LfOnly", "ab\ncd\n", {"ab", "cd"}}, ParseCase{"CrOnly", "ab\rcd\r", {"ab", "cd"}},
                      ParseCase{"NoFinalLineEnd", "ab\r\ncd", {"ab", "cd"}},
                      ParseCase{"MixedLineEnds", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      ParseCase{"LoneLineEndIsOneEmptyItem", "\r\n", {""}},
                      ParseCase{"BlankLinesAreItems", "a\r\n\r\n\nb\r\n\r\n", {"a", "", "", "b", ""}},
                      ParseCase{"LfThenCrYieldsAnEmptyItem", "a\n\rb", {"a", "", "b"}},
                      ParseCase{"NulEndsTheRead", std::string("ab\r\ncd\0ef\r\ngh", 14), {"ab", "cd"}},
                      ParseCase{"NulAtStart", std::string("\0ab", 3), {}},
                      ParseCase{"NothingIsTrimmed", " a \t\r\n", {" a \t"}},
                      ParseCase{"BytesKeptAsTheyAre", "\x82\xA0\xFF\x82\r\n\x81", {"\x82\xA0\xFF\x82", "\x81"}}),
    [](const auto& info) { return std::string(info.param.name); });

class WordListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kototsuna-wl-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// A refusal is an empty optional, which callers can tell from an empty list.
TEST_F(WordListFileTest, ReadRefusesWhatIsNotARegularFile) {
  EXPECT_FALSE(ReadWordListFile(PathOf("missing.txt")).has_value());
  EXPECT_FALSE(ReadWordListFile(dir_.string()).has_value());
  EXPECT_FALSE(ReadWordListFile("/dev/zero").has_value());
}

TEST_F(WordListFileTest, HugeSparseFileStopsAtItsFirstZeroByte) {
  // 64 GiB that the disk does not hold: only the words before the zeros are
  // read, without memory for the rest.
  {
    // The inner block closes the stream, so the words are in the file before it is resized.
    std::ofstream out(PathOf("sparse.txt"), std::ios::binary);
    out << "\x82\xE8\x82\xB7\r\nab";
  }
  // The added range reads as zeros. The shift is done in uintmax_t because 64 << 30 does not fit
  // in a 32-bit int.
  std::filesystem::resize_file(PathOf("sparse.txt"), std::uintmax_t{64} << 30);
  EXPECT_EQ(ReadWordListFile(PathOf("sparse.txt")), (Lines{"\x82\xE8\x82\xB7", "ab"}));
}

TEST_F(WordListFileTest, WrittenBytesReadBackAsTheSameItems) {
  const Lines items = {"\x82\xE8\x82\xB7", "", "\xFF\x82", "\x82\xA0 "};
  ASSERT_EQ(WriteTextFile(PathOf("list.txt"), items), WriteFailure::kNone);
  // An empty item is written as a bare CR LF, and the last item gets its line end too.
  EXPECT_EQ(testing::ReadBytes(PathOf("list.txt")), "\x82\xE8\x82\xB7\r\n\r\n\xFF\x82\r\n\x82\xA0 \r\n");
  EXPECT_EQ(ReadWordListFile(PathOf("list.txt")), items);
}

TEST_F(WordListFileTest, EmptyListWritesZeroBytesAndReadsBackEmpty) {
  ASSERT_EQ(WriteTextFile(PathOf("empty.txt"), Lines{}), WriteFailure::kNone);
  EXPECT_TRUE(std::filesystem::exists(PathOf("empty.txt")));
  // A single CR LF here would read back as one empty item instead of none.
  EXPECT_EQ(std::filesystem::file_size(PathOf("empty.txt")), 0u);
  EXPECT_EQ(ReadWordListFile(PathOf("empty.txt")), Lines{});
}

// The second content is shorter, so bytes left over from the first would show.
TEST_F(WordListFileTest, WriteReplacesTheWholeFile) {
  ASSERT_EQ(WriteTextFile(PathOf("list.txt"), {"a long first content", "and more", "and more"}), WriteFailure::kNone);
  ASSERT_EQ(WriteTextFile(PathOf("list.txt"), {"ab"}), WriteFailure::kNone);
  EXPECT_EQ(testing::ReadBytes(PathOf("list.txt")), "ab\r\n");
}

// The write must not create the missing parent folder on its way to failing.
TEST_F(WordListFileTest, FailedWriteCreatesNothing) {
  EXPECT_NE(WriteTextFile(PathOf("no-such-folder/list.txt"), {"ab"}), WriteFailure::kNone);
  EXPECT_FALSE(std::filesystem::exists(PathOf("no-such-folder")));
}

TEST_F(WordListFileTest, WriteOntoAFolderFailsAndKeepsIt) {
  std::filesystem::create_directories(PathOf("folder.txt"));
  EXPECT_NE(WriteTextFile(PathOf("folder.txt"), {"ab"}), WriteFailure::kNone);
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder.txt")));
}

}  // namespace
}  // namespace kototsuna
