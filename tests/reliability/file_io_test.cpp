// The word list reader and the text file writer on hostile input: huge and
// binary files, things that are not files, vanishing rights, read-only and
// full disks. Nothing may crash or hang, and a failed save keeps the old
// file whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostile_fixtures.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_file.h"

namespace kototsuna::reliability {
namespace {

// Checks `items` against what the file's bytes hold: every line, in order,
// without line ends, and nothing from after a NUL.
void ExpectListOf(const std::string& bytes, const std::vector<std::string>& items) {
  const ExpectedList expected = Expect(bytes);
  ASSERT_EQ(items.size(), expected.lines);
  std::string joined;
  joined.reserve(expected.text_without_line_ends.size());
  for (const std::string& item : items) {
    ASSERT_EQ(item.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    joined += item;
  }
  EXPECT_TRUE(joined == expected.text_without_line_ends) << "the items' bytes differ from the file's lines";
}

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  TempFolder folder_;
};

TEST_F(ReaderTest, HundredMegabyteFileReadsEveryLine) {
  // 16 bytes a line: seven kana and CR LF.
  constexpr std::size_t kLines = (100u << 20) / 16;
  const std::string path = folder_.In("huge.txt");
  ASSERT_TRUE(WriteKanaLines(path, kLines, 7));
  const auto items = ReadWordListFile(path);
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), kLines);
  EXPECT_EQ(items->front(), KanaRun(7, 0));
  EXPECT_EQ(items->back(), KanaRun(7, kLines - 1));
}

TEST_F(ReaderTest, TenMegabyteLineIsOneItem) {
  const std::string path = folder_.In("long-line.txt");
  const std::string line = KanaRun((10u << 20) / 2, 0);
  ASSERT_TRUE(WriteBytes(path, line));
  const auto items = ReadWordListFile(path);
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 1u);
  EXPECT_TRUE(items->front() == line);
}

TEST_F(ReaderTest, HundredThousandShortLines) {
  const std::string path = folder_.In("many.txt");
  ASSERT_TRUE(WriteKanaLines(path, 100'000, 2));
  const auto items = ReadWordListFile(path);
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 100'000u);
  EXPECT_EQ((*items)[99'999], KanaRun(2, 99'999));
}

struct BinaryCase {
  const char* name;
  std::size_t size;
  bool with_nul;
};

std::ostream& operator<<(std::ostream& os, const BinaryCase& c) { return os << c.name; }

class BinaryFileTest : public ReaderTest, public ::testing::WithParamInterface<BinaryCase> {};

TEST_P(BinaryFileTest, SplitsIntoLinesUpToTheFirstNul) {
  const BinaryCase& c = GetParam();
  const std::string path = folder_.In("binary.bin");
  const std::string bytes = RandomBytes(c.size, c.with_nul, 20240601);
  ASSERT_TRUE(WriteBytes(path, bytes));
  const auto items = ReadWordListFile(path);
  ASSERT_TRUE(items.has_value());
  ExpectListOf(bytes, *items);
  if (!c.with_nul) {
    EXPECT_GT(items->size(), c.size / 200) << "random bytes hold a line end every 128 bytes or so";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BinaryFileTest,
                         ::testing::Values(BinaryCase{"FourMegabytesWithoutNul", 4u << 20, false},
                                           BinaryCase{"FourMegabytesWithNul", 4u << 20, true},
                                           BinaryCase{"OneByteNul", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, NulAtTheStartGivesAnEmptyListOfAHugeFile) {
  const std::string path = folder_.In("nul-first.bin");
  std::string bytes(8u << 20, 'a');
  bytes[0] = '\0';
  bytes[1000] = '\n';
  ASSERT_TRUE(WriteBytes(path, bytes));
  const auto items = ReadWordListFile(path);
  ASSERT_TRUE(items.has_value());
  EXPECT_TRUE(items->empty());
}

// Paths that hold no readable regular file. Each must fail at once: no
// crash, no wait on a pipe or a device.
struct Unreadable {
  const char* name;
  // Makes the thing at `path` inside `folder`; false if it cannot.
  bool (*make)(const std::string& folder, const std::string& path);
};

std::ostream& operator<<(std::ostream& os, const Unreadable& c) { return os << c.name; }

class UnreadableTest : public ReaderTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableTest, ReadFailsWithoutHanging) {
  const std::string path = folder_.In("target.txt");
  ASSERT_TRUE(GetParam().make(folder_.path(), path));
  WithoutFileOverride as_a_user;
  EXPECT_FALSE(ReadWordListFile(path).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableTest,
    ::testing::Values(
        Unreadable{"Missing", [](const std::string&, const std::string&) { return true; }},
        Unreadable{"Folder", [](const std::string&, const std::string& path) { return fs::create_directory(path); }},
        Unreadable{"NoReadRight",
                   [](const std::string&, const std::string& path) {
                     return WriteBytes(path, "\x82\xa0\x82\xa2\r\n") && ::chmod(path.c_str(), 0200) == 0;
                   }},
        Unreadable{"PipeWithoutWriter",
                   [](const std::string&, const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }},
        Unreadable{
            "CharacterDevice",
            [](const std::string&, const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }},
        Unreadable{"DanglingLink",
                   [](const std::string& folder, const std::string& path) {
                     return ::symlink((folder + "/gone.txt").c_str(), path.c_str()) == 0;
                   }},
        Unreadable{"LinkLoop", [](const std::string&,
                                  const std::string& path) { return ::symlink(path.c_str(), path.c_str()) == 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, PathInsideAFileFails) {
  ASSERT_TRUE(WriteBytes(folder_.In("plain.txt"), "a\r\n"));
  EXPECT_FALSE(ReadWordListFile(folder_.In("plain.txt") + "/list.txt").has_value());
}

// Saves onto targets that cannot take the new content. The old file must
// keep every byte, and no half-written file may be left beside it.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }

  // The names in `folder`, sorted.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const std::string old_bytes_ = "\x82\xe8\x82\xb7\r\n\x82\xb7\x82\xb8\x82\xdf\r\n";  // りす すずめ
  TempFolder folder_;
};

TEST_F(WriterTest, ReadOnlyFolderKeepsTheOldFile) {
  const std::string disk = folder_.In("disk");
  TmpfsMount mount(disk, 1 << 20);
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.error() << ")";
  const std::string path = disk + "/list.txt";
  ASSERT_TRUE(WriteBytes(path, old_bytes_));
  ASSERT_TRUE(mount.RemountReadOnly()) << mount.error();

  EXPECT_NE(WriteTextFile(path, {"\x82\xa9\x82\xdf"}), WriteFailure::kNone);
  EXPECT_NE(WriteTextFile(disk + "/new.txt", {"\x82\xa9\x82\xdf"}), WriteFailure::kNone);
  EXPECT_TRUE(ReadBytes(path) == old_bytes_);
  EXPECT_EQ(Names(disk), std::vector<std::string>{"list.txt"});
}

// A folder the user may not write in holds no temporary file: a file there
// that the user may write is written in place; one the user may not write
// keeps every byte, and no new file appears.
struct LockedFolderCase {
  const char* name;
  mode_t file_mode;
  bool written;
};

class LockedFolderTest : public WriterTest, public ::testing::WithParamInterface<LockedFolderCase> {};

TEST_P(LockedFolderTest, WritesInPlaceOnlyWhatTheUserMayWrite) {
  const LockedFolderCase& c = GetParam();
  const std::string locked = folder_.In("locked");
  ASSERT_TRUE(fs::create_directory(locked));
  const std::string path = locked + "/list.txt";
  ASSERT_TRUE(WriteBytes(path, old_bytes_));
  ASSERT_EQ(::chmod(path.c_str(), c.file_mode), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const std::string new_bytes = "\x82\xa9\x82\xdf\r\n";
  {
    WithoutFileOverride as_a_user;
    if (::faccessat(AT_FDCWD, locked.c_str(), W_OK, AT_EACCESS) == 0) {
      ::chmod(locked.c_str(), 0755);
      GTEST_SKIP() << "the folder stays writable here: the file override could not be dropped";
    }
    EXPECT_EQ(WriteTextFile(path, {"\x82\xa9\x82\xdf"}) == WriteFailure::kNone, c.written);
    EXPECT_NE(WriteTextFile(locked + "/new.txt", {"\x82\xa9\x82\xdf"}), WriteFailure::kNone);
  }
  EXPECT_TRUE(ReadBytes(path) == (c.written ? new_bytes : old_bytes_));
  EXPECT_EQ(Names(locked), std::vector<std::string>{"list.txt"});
  ::chmod(locked.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockedFolderTest,
                         ::testing::Values(LockedFolderCase{"WritableFile", 0644, true},
                                           LockedFolderCase{"ReadOnlyFile", 0444, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A full disk, for a save small enough to sit in a write buffer until the
// file is closed and for one larger than any buffer.
class FullDiskTest : public WriterTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FullDiskTest, KeepsTheOldFileAndReportsTheFailure) {
  const std::string disk = folder_.In("disk");
  TmpfsMount mount(disk, 64 << 10);
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.error() << ")";
  const std::string path = disk + "/list.txt";
  ASSERT_TRUE(WriteBytes(path, old_bytes_));
  ASSERT_TRUE(mount.Fill("filler"));

  const std::vector<std::string> lines(GetParam(), KanaRun(3, 0));
  EXPECT_NE(WriteTextFile(path, lines), WriteFailure::kNone);
  EXPECT_TRUE(ReadBytes(path) == old_bytes_);
  EXPECT_EQ(Names(disk), (std::vector<std::string>{"filler", "list.txt"}));

  // Once there is room again the same save goes through.
  fs::remove(disk + "/filler");
  EXPECT_EQ(WriteTextFile(path, lines), WriteFailure::kNone);
  EXPECT_EQ(ReadBytes(path), JoinLinesCrLf(lines));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullDiskTest, ::testing::Values(std::size_t{2}, std::size_t{5000}),
                         [](const auto& info) {
                           return info.param == 2 ? std::string("TwoWords") : std::string("FortyKilobytes");
                         });

TEST_F(WriterTest, FolderInPlaceOfTheFileStaysAsItWas) {
  const std::string path = folder_.In("list.txt");
  ASSERT_TRUE(fs::create_directory(path));
  ASSERT_TRUE(WriteBytes(path + "/inside.txt", old_bytes_));
  EXPECT_NE(WriteTextFile(path, {"\x82\xa9\x82\xdf"}), WriteFailure::kNone);
  ASSERT_TRUE(fs::is_directory(path));
  EXPECT_TRUE(ReadBytes(path + "/inside.txt") == old_bytes_);
  EXPECT_EQ(Names(folder_.path()), std::vector<std::string>{"list.txt"});
}

TEST_F(WriterTest, MissingFolderFails) {
  EXPECT_NE(WriteTextFile(folder_.In("no-such-folder/list.txt"), {"\x82\xa9\x82\xdf"}), WriteFailure::kNone);
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

TEST_F(WriterTest, HundredMegabyteListRoundTrips) {
  constexpr std::size_t kLines = (100u << 20) / 16;
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (std::size_t i = 0; i < kLines; ++i) lines.push_back(KanaRun(7, i));
  const std::string path = folder_.In("huge.txt");
  ASSERT_EQ(WriteTextFile(path, lines), WriteFailure::kNone);
  EXPECT_EQ(fs::file_size(path), kLines * 16);
  const auto back = ReadWordListFile(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(*back == lines);
}

}  // namespace
}  // namespace kototsuna::reliability
