// kototsuna-search, run as a separate process on small word list files.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "texts/forecast_texts.h"
#include "support/shift_jis_text.h"
#include "support/tool_process.h"

namespace kototsuna {
namespace {

using testing::RunTool;
using testing::Sjis;
using testing::ToolOptions;
using testing::ToolRun;

// Runs the search program as a child process and judges it from outside, by exit status, standard
// output and standard error. Results go to standard output, in Shift-JIS unless UTF-8 is asked
// for, while phase labels, warnings and errors go to standard error. Status 0 covers a search that
// finds nothing, 1 a refusal or failure, 2 bad usage and 130 an interrupt. The list builders
// supply inputs whose chain counts can be worked out by hand, or whose search is too large to
// finish.
class SearchToolTest : public testing::ToolTest {};

// The words link in list order into a single chain of four. The bytes add up to 6 + 8 + 8 + 6 =
// 28, which is the offset the NUL warnings further down expect, so a change here must be carried
// there.
const std::string kWorkedExample = Sjis("りす\r\nすずめ\r\nめだか\r\nかめ\r\n");

// 64 words over four units: every word is followed by sixteen others, and
// the search would take far longer than any test waits.
std::string DenseList() {
  const char* const units[] = {"か", "さ", "た", "な"};
  std::string list;
  // The index is read as three base-4 digits, which makes all 64 words distinct: i = 27 gives
  // digits 1, 2, 3 and the word さたな.
  for (int i = 0; i < 64; ++i) list += Sjis(std::string(units[i / 16]) + units[i / 4 % 4] + units[i % 4]) + "\n";
  return list;
}

// 96 words in six layers of 16, each word followed by every word of the
// next layer: 16^6 = 16,777,216 longest chains of 6 words, 805,306,368
// bytes of result lines.
std::string LayeredList() {
  // Layer n starts with ends[n] and finishes with ends[n + 1], so six layers need seven units.
  // They must all differ: a repeated unit would link layers that are not neighbours and change the
  // number of chains. No word starts with し, so each longest chain stops after the sixth layer.
  const char* const ends[] = {"か", "き", "く", "け", "こ", "さ", "し"};
  const char* const middles[] = {"あ", "い", "う", "え", "お", "な", "に", "ぬ",
                                 "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま"};
  std::string list;
  for (int layer = 0; layer < 6; ++layer) {
    for (const char* middle : middles) list += Sjis(std::string(ends[layer]) + middle + ends[layer + 1]) + "\r\n";
  }
  return list;
}

TEST_F(SearchToolTest, WritesResultLinesAndEveryLabel) {
  const ToolRun run = RunTool({File("list.txt", kWorkedExample)});
  EXPECT_EQ(run.status, 0);
  // The first arrow is given as raw Shift-JIS bytes, so the check does not rest on the conversion
  // helper alone.
  EXPECT_EQ(run.out, Sjis("りす") + "\x81\xA8" + Sjis("すずめ→めだか→かめ") + "\r\n");
  const std::vector<std::string> lines = run.ErrLines();
  // Eight lines are PHASE1, the forecast, PHASE2 to PHASE5, the output notice and the summary.
  ASSERT_EQ(lines.size(), 8u) << run.err;
  EXPECT_EQ(lines[0], "PHASE1  ");
  EXPECT_EQ(lines[1], "予測: 最長4連続、1通り、メモリ約8.2 KB、1秒未満");
  // A phase shows the number of chains it starts from, each one word shorter than its own number:
  // PHASE2 starts from the 4 single words, PHASE5 from the one chain of 4.
  EXPECT_EQ(lines[2], "PHASE2  4通り検索中");
  EXPECT_EQ(lines[5], "PHASE5  1通り検索中");
  EXPECT_EQ(lines[6], "結果出力中");
  // A find from the back limited to position 0 tests for a prefix. The seconds are left out
  // because they depend on the machine.
  EXPECT_EQ(lines[7].rfind("最長4連続の組合せが1パターン見つかりました （0:00:", 0), 0u) << lines[7];
}

// A key is the chain's item numbers, two digits each. The two words follow each other both ways,
// giving 0001 and 0100. Key lines end in a bare line feed, unlike the word lines with their CR LF.
TEST_F(SearchToolTest, KeysOptionWritesKeys) {
  const ToolRun run = RunTool({"--keys", File("list.txt", Sjis("すいか\nかいす\n"))});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0001\n0100\n");
}

TEST_F(SearchToolTest, FoldOptionJoinsFoldedEnds) {
  // A lone carriage return separates the words here, and the last line has no line end. The words
  // join only when ょ is folded to よ, and the result still shows them as they were written.
  const std::string path = File("list.txt", Sjis("ざんしょ\rよる"));
  const ToolRun plain = RunTool({path});
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.LastErrLine(), "しりとりになる組み合わせが見つかりませんでした");
  EXPECT_EQ(plain.status, 0);
  const ToolRun folded = RunTool({"--fold", path});
  EXPECT_EQ(folded.out, Sjis("ざんしょ→よる") + "\r\n");
}

// Each rule option changes which words link, alike in both searches: the
// exhaustive search's keys and the unbounded search's item numbers.
TEST_F(SearchToolTest, RuleOptionsDecideWhichWordsLink) {
  struct Case {
    std::string list;
    std::vector<std::string> options;
    std::string keys;       // --keys, one line each
    std::string unbounded;  // --unbounded --keys
  };
  const std::string katakana = Sjis("リス\nすずめ\n");
  const std::string long_vowel = Sjis("すーぱー\nぱんだ\n");
  // ごはん ends in ん: left out, the longest chain loses a word.
  const std::string n_words = Sjis("りんご\nごはん\nごま\nまり\n");
  // Its tail is パ: ぱ under the rules, は once folded too.
  const std::string folded = Sjis("スーパー\nはな\n");
  // In n_words ごはん is item 1 and nothing can follow it, so the only longest chain is 2 3 0 1. With
  // --skip-n the other three form a ring, and the exhaustive search lists all three starting
  // points while the unbounded one writes a single chain. The item numbers do not close up over
  // the word left out. Where nothing links, the exhaustive output is empty but the unbounded
  // output is one empty line.
  const std::vector<Case> cases = {
      {katakana, {}, "", "\n"},
      {katakana, {"--katakana"}, "0001\n", "0 1\n"},
      {katakana, {"--long-vowel", "--skip-n"}, "", "\n"},
      {katakana, {"--rules"}, "0001\n", "0 1\n"},
      {long_vowel, {}, "", "\n"},
      {long_vowel, {"--long-vowel"}, "0001\n", "0 1\n"},
      {long_vowel, {"--katakana", "--skip-n"}, "", "\n"},
      {n_words, {}, "02030001\n", "2 3 0 1\n"},
      {n_words, {"--skip-n"}, "000203\n020300\n030002\n", "2 3 0\n"},
      {n_words, {"--katakana", "--long-vowel"}, "02030001\n", "2 3 0 1\n"},
      {folded, {"--rules"}, "", "\n"},
      {folded, {"--fold"}, "", "\n"},
      {folded, {"--rules", "--fold"}, "0001\n", "0 1\n"},
  };
  for (const Case& test : cases) {
    const std::string path = File("list.txt", test.list);
    std::string flags;
    for (const std::string& option : test.options) flags += option + " ";
    SCOPED_TRACE(flags + path);
    std::vector<std::string> args = test.options;
    args.insert(args.begin(), "--keys");
    args.push_back(path);
    const ToolRun exhaustive = RunTool(args);
    EXPECT_EQ(exhaustive.status, 0) << exhaustive.err;
    EXPECT_EQ(exhaustive.out, test.keys);
    // The same arguments are used again with one option put in front, so both searches see the
    // same rules and the same file.
    args.insert(args.begin(), "--unbounded");
    const ToolRun unbounded = RunTool(args);
    EXPECT_EQ(unbounded.status, 0) << unbounded.err;
    EXPECT_EQ(unbounded.out, test.unbounded);
  }
  const ToolRun help = RunTool({"--help"});
  for (const char* option : {"--katakana", "--long-vowel", "--skip-n", "--rules"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

TEST_F(SearchToolTest, GuardsRefuseTheList) {
  const ToolRun one = RunTool({File("one.txt", Sjis("りす\r\n"))});
  EXPECT_EQ(one.status, 1);
  // The whole of standard error is compared, so the guard must speak before PHASE1 is announced.
  // Its message carries no program name.
  EXPECT_EQ(one.err, "しりとりができる充分な単語が登録されていません\n");
  std::string many;
  // 10000 items is one more than the guard accepts.
  for (int i = 0; i < 10000; ++i) many += "x\n";
  const ToolRun too_many = RunTool({File("many.txt", many)});
  EXPECT_EQ(too_many.status, 1);
  EXPECT_EQ(too_many.err, "単語リストが9999件を超えています\n");
}

TEST_F(SearchToolTest, FailuresSayWhyInOneLine) {
  const std::string dense = File("dense.txt", DenseList());
  // The path below /dev/null uses a device as if it were a folder, so it fails for another reason
  // than a missing file. The memory case needs --force so that the forecast cannot refuse it
  // before the search reaches its budget.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{(dir_ / "missing.txt").string()}, "no such file"},
      {{dir_.string()}, "it is a folder"},
      {{"/dev/null/list.txt"}, "cannot read word list file"},
      {{"--memory-budget", "1M", "--force", dense}, "メモリが上限の1 MBを超えた"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 1) << c.reason;
    EXPECT_EQ(run.out, "") << c.reason;
    ASSERT_EQ(run.ErrLines().size() >= 1, true) << c.reason;
    // The reason is looked for in the last line because the memory case prints phase labels before
    // it fails.
    const std::string last = run.LastErrLine();
    EXPECT_EQ(last.rfind("kototsuna-search: ", 0), 0u) << last;
    EXPECT_NE(last.find(c.reason), std::string::npos) << last;
  }
}

TEST_F(SearchToolTest, WarnsOnAFileReadOnlyInPartOrNotLikeTextAndSearchesWhatItRead) {
  const std::string result = Sjis("りす") + "\x81\xA8" + Sjis("すずめ→めだか→かめ") + "\r\n";
  // A single NUL only cuts the reading short, while several NULs or a control character also make
  // the file count as not being text. The strings holding NULs are built with an explicit length,
  // since a plain literal would end at the first one.
  const struct {
    const char* name;
    std::string bytes;
    std::string warning;  // after the path
  } cases[] = {
      {"nul.txt", kWorkedExample + std::string(1, '\0') + Sjis("かめ\r\n"),
       "reading stopped at a NUL byte at offset 28 of '%'; the rest of the file was not read"},
      {"control.txt", kWorkedExample + "\x1B(B\r\n",
       "the file '%' does not look like text (it holds control characters)"},
      {"binary.txt", kWorkedExample + std::string("\0\x01\0\0\0\x02", 6),
       "the file '%' does not look like text (it holds NUL bytes); reading stopped at a NUL byte at offset 28 and the "
       "rest of the file was not read"},
  };
  for (const auto& c : cases) {
    const std::string path = File(c.name, c.bytes);
    std::string warning = c.warning;
    // The path is known only once the file is written, so % stands in for it in the table.
    warning.replace(warning.find('%'), 1, path);
    const ToolRun run = RunTool({path});
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.out, result) << c.name;
    const std::vector<std::string> lines = run.ErrLines();
    // The eight lines of a normal run, with the warning ahead of them.
    ASSERT_EQ(lines.size(), 9u) << run.err;
    EXPECT_EQ(lines[0], "kototsuna-search: " + warning);
    EXPECT_EQ(lines[1], "PHASE1  ");
  }
}

TEST_F(SearchToolTest, RefusesUtf16WithAByteOrderMark) {
  // The same text in both byte orders, FF FE marking little-endian and FE FF big-endian. The
  // length of 10 is given because the zero bytes would otherwise end the string early.
  for (const std::string& bytes :
       {std::string("\xFF\xFE\x8A\x30\x59\x30\r\0\n\0", 10), std::string("\xFE\xFF\x30\x8A\x30\x59\0\r\0\n", 10)}) {
    const std::string path = File("utf16.txt", bytes);
    const ToolRun run = RunTool({path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kototsuna-search: cannot read word list file '" + path +
                           "': it is UTF-16 text; save it as UTF-8 or Shift-JIS\n");
  }
}

// 600 words over ten units: far more chains than any machine holds.
std::string BigList() {
  const char* const units[] = {"か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ"};
  const char* const middles[] = {"あ", "い", "う", "え", "お", "な"};
  std::string list;
  for (int i = 0; i < 600; ++i) {
    // The ones digit of i picks the first unit, the tens digit the last and the hundreds digit the
    // middle: i = 273 gives けうす. Each of the ten units therefore starts 60 words and ends 60.
    list += Sjis(std::string(units[i % 10]) + middles[i / 100] + units[i / 10 % 10]) + "\r\n";
  }
  return list;
}

TEST_F(SearchToolTest, AForecastFarBeyondTheBudgetRefusesWithTheForecastLast) {
  const std::string path = File("big.txt", BigList());
  const ToolRun run = RunTool({"--memory-budget", "64M", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const std::vector<std::string> lines = run.ErrLines();
  // Exactly three lines means that the run ended before PHASE2. The refusal is printed ahead of
  // the forecast, which closes the output.
  ASSERT_EQ(lines.size(), 3u) << run.err;
  EXPECT_EQ(lines[0], "PHASE1  ");
  EXPECT_EQ(lines[1].rfind("kototsuna-search: the forecast needs about ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("more than 100 times the memory budget of 64 MB"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("--force"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("予測: 最長24連続、約", 0), 0u) << lines[2];
}

TEST_F(SearchToolTest, ForceSearchesDespiteTheForecast) {
  // Going on, the search grows until it runs into its budget, and says so.
  const ToolRun run = RunTool({"--memory-budget", "64M", "--force", File("big.txt", BigList())});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = run.ErrLines();
  ASSERT_GE(lines.size(), 5u) << run.err;
  EXPECT_EQ(lines[0], "PHASE1  ");
  EXPECT_EQ(lines[1].rfind("予測: 最長24連続、約", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "PHASE2  600通り検索中");
  EXPECT_EQ(lines[3], "PHASE3  35940通り検索中");
  EXPECT_EQ(run.err.find("kototsuna-search: the forecast"), std::string::npos) << run.err;
  EXPECT_NE(lines.back().find("メモリが上限の64 MBを超えた"), std::string::npos) << lines.back();
}

// One row of --forecast's table: a length (or "bytes", "seconds"), its
// three figures and whether they were counted.
struct ForecastRow {
  std::string name;
  double chains = 0;
  double low = 0;
  double high = 0;
  std::string figure;
};

std::vector<ForecastRow> ForecastRows(const std::string& out) {
  std::vector<ForecastRow> rows;
  std::istringstream lines(out);
  std::string header;
  std::getline(lines, header);
  ForecastRow row;
  while (lines >> row.name >> row.chains >> row.low >> row.high >> row.figure) rows.push_back(row);
  return rows;
}

// --forecast prints the figures and searches nothing: counted on a small
// list, where each length is the run's own count; estimated with ranges
// on a list far beyond the budget, which it needs no --force for.
TEST_F(SearchToolTest, ForecastOptionPrintsTheFiguresWithoutSearching) {
  const ToolRun small = RunTool({"--forecast", File("list.txt", kWorkedExample)});
  EXPECT_EQ(small.status, 0) << small.err;
  const std::vector<ForecastRow> counted = ForecastRows(small.out);
  ASSERT_EQ(counted.size(), 6u) << small.out;
  const double chains[] = {4, 4, 2, 1};  // りす すずめ めだか かめ, and かめ めだか
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(counted[k].name, std::to_string(k + 1));
    EXPECT_EQ(counted[k].chains, chains[k]) << counted[k].name;
    EXPECT_EQ(counted[k].low, chains[k]);
    EXPECT_EQ(counted[k].high, chains[k]);
    EXPECT_EQ(counted[k].figure, "counted");
  }
  EXPECT_EQ(counted[4].name, "bytes");
  EXPECT_EQ(counted[5].name, "seconds");
  EXPECT_EQ(small.ErrLines(), std::vector<std::string>{"予測: 最長4連続、1通り、メモリ約" +
                                                         BytesText(counted[4].chains) + "、1秒未満"});

  const ToolRun big = RunTool({"--memory-budget", "64M", "--forecast", File("big.txt", BigList())});
  EXPECT_EQ(big.status, 0) << big.err;
  const std::vector<ForecastRow> estimated = ForecastRows(big.out);
  ASSERT_EQ(estimated.size(), 26u) << big.out;
  EXPECT_EQ(estimated[1].chains, 35940);  // counted, as PHASE3 shows it when searching
  EXPECT_EQ(estimated[23].name, "24");
  EXPECT_EQ(estimated[23].figure, "estimated");
  for (const ForecastRow& row : estimated) {
    EXPECT_LE(row.low, row.chains) << row.name;
    EXPECT_GE(row.high, row.chains) << row.name;
  }
  EXPECT_LT(estimated[23].low, estimated[23].high);
  ASSERT_EQ(big.ErrLines().size(), 1u) << big.err;
  EXPECT_EQ(big.ErrLines()[0].rfind("予測: 最長24連続、約", 0), 0u) << big.err;
  EXPECT_NE(big.ErrLines()[0].find("～"), std::string::npos) << big.err;
  EXPECT_EQ(RunTool({"--forecast", "--unbounded", File("list.txt", kWorkedExample)}).status, 2);
}

#ifndef __SANITIZE_ADDRESS__
// 230 different words of three kana drawn from 45: a list like a
// dictionary sample of that size, far beyond the forecast's exact count.
std::string WideList() {
  const std::vector<std::string> kana = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し",
                                         "す", "せ", "そ", "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね",
                                         "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み", "む", "め", "も", "や",
                                         "ゆ", "よ", "ら", "り", "る", "れ", "ろ", "わ", "を"};
  std::mt19937 random(7);
  std::set<std::string> words;
  while (words.size() < 230) {
    words.insert(kana[random() % kana.size()] + kana[random() % kana.size()] + kana[random() % kana.size()]);
  }
  std::string list;
  for (const std::string& word : words) list += Sjis(word) + "\r\n";
  return list;
}

// The budget holds for what the process really holds: its peak resident
// memory stays within the budget plus what the program and its libraries
// hold before reading (about 10 MB), with room for the allocator: 16 MB in
// all. A list too long to search is refused holding no more than its bytes
// and their line count. The sanitizer's own shadow memory would count too.
TEST_F(SearchToolTest, PeakResidentMemoryStaysWithinTheBudgetReadingIncluded) {
  constexpr std::uint64_t kMiB = 1 << 20;
  constexpr std::uint64_t kAllowance = 16 * kMiB;
  const std::string big = File("big.txt", BigList());
  for (const std::uint64_t budget_mib : {16u, 64u}) {
    SCOPED_TRACE(budget_mib);
    const ToolRun run = RunTool({"--memory-budget", std::to_string(budget_mib) + "M", "--force", big});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.LastErrLine().find("メモリが上限の" + std::to_string(budget_mib) + " MBを超えた"), std::string::npos)
        << run.err;
    EXPECT_GT(run.peak_rss_bytes, 0u);
    EXPECT_LE(run.peak_rss_bytes, budget_mib * kMiB + kAllowance);
  }
  // A list beyond the forecast's exact count, whose forecast grows the
  // first lengths itself: that growth holds to the budget too, in a search
  // and with --forecast alike.
  const std::string wide = File("wide.txt", WideList());
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--memory-budget", "16M", "--force", "--keys", wide}, {"--memory-budget", "16M", "--forecast", wide}}) {
    SCOPED_TRACE(args[2]);
    const ToolRun run = RunTool(args);
    EXPECT_GT(run.peak_rss_bytes, 0u);
    EXPECT_LE(run.peak_rss_bytes, 16 * kMiB + kAllowance) << run.err;
  }
  // Two million short lines, 20 MB: split into items they would take
  // hundreds of megabytes.
  std::string many;
  many.reserve(20 * kMiB);
  while (many.size() < 20 * kMiB) many += "\x82\xa9\x82\xdf\r\n";  // かめ
  const ToolRun too_many = RunTool({"--memory-budget", "16M", File("many.txt", many)});
  EXPECT_EQ(too_many.status, 1);
  EXPECT_EQ(too_many.err, "単語リストが9999件を超えています\n");
  EXPECT_LE(too_many.peak_rss_bytes, 2 * many.size() + kAllowance);
}
#endif

TEST_F(SearchToolTest, HelpAndVersionGoToStandardOutput) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: kototsuna-search", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--utf8"), std::string::npos);
  EXPECT_NE(help.out.find("--force"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  // Only the major version is fixed, so smaller releases do not break the test.
  EXPECT_EQ(version.out.rfind("kototsuna-search 1.", 0), 0u) << version.out;
}

TEST_F(SearchToolTest, ReadsBothEncodingsAndWritesUtf8OnRequest) {
  // The UTF-8 file starts with a byte order mark, which must not become part of the first word.
  const std::string utf8_list = File("utf8.txt", "\xEF\xBB\xBFりす\r\nすずめ\r\n");
  const std::string sjis_list = File("sjis.txt", Sjis("りす\r\nすずめ\r\n"));
  for (const std::string& path : {utf8_list, sjis_list}) {
    const ToolRun sjis = RunTool({path});
    EXPECT_EQ(sjis.status, 0);
    // The output is Shift-JIS whatever the encoding of the input; only --utf8 changes it.
    EXPECT_EQ(sjis.out, Sjis("りす→すずめ") + "\r\n") << path;
    const ToolRun utf8 = RunTool({"--utf8", path});
    EXPECT_EQ(utf8.out, "りす→すずめ\r\n") << path;
    const ToolRun unbounded = RunTool({"--unbounded", "--utf8", path});
    EXPECT_EQ(unbounded.out, "りす→すずめ\r\n") << path;
  }
}

// The exhaustive search takes the conditions without --unbounded: what it
// writes meets them, and when nothing can, the outcome says so (exit 1).
TEST_F(SearchToolTest, ConditionsShapeTheExhaustiveSearch) {
  const std::string path = File("list.txt", kWorkedExample);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;      // UTF-8
    std::string outcome;  // the start of the last line
  } cases[] = {
      {{"--first", "すずめ"}, 0, "すずめ→めだか→かめ\r\n", "最長3連続の組合せが1パターン見つかりました"},
      {{"--last-kana", "か"}, 0, "りす→すずめ→めだか\r\n", "最長3連続の組合せが1パターン見つかりました"},
      {{"--exclude", "めだか", "--require", "すずめ"}, 0, "りす→すずめ\r\n", "最長2連続の組合せが1パターン見つかりました"},
      {{"--first", "かめ", "--last", "りす"}, 1, "", "条件を満たすしりとりは見つかりませんでした"},
      {{"--first", "りす", "--last", "りす"}, 1, "", "条件を満たすしりとりは見つかりませんでした（"},
      {{"--first", "くじら"}, 1, "", "kototsuna-search: "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--utf8");
    args.push_back(path);
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    const std::vector<std::string> lines = run.ErrLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(c.outcome, 0), 0u) << lines.back();
  }
}

// A usage error names what was wrong in its first line, then shows the usage.
TEST_F(SearchToolTest, BadUsageSaysWhatWasWrong) {
  const std::string path = File("list.txt", kWorkedExample);
  // A lone dash is treated as an unknown option, not as standard input. Options are still
  // recognised after the path, as the case of the missing size shows.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no word list file given"},
      {{"--sort", path}, "unknown option '--sort'"},
      {{"-", path}, "unknown option '-'"},
      {{path, path}, "more than one word list file: '" + path + "' and '" + path + "'"},
      {{"--unbounded", "--force", path}, "--force does not go with --unbounded"},
      {{"--memory-budget", "lots", path}, "not a memory size for --memory-budget: 'lots'"},
      {{path, "--memory-budget"}, "--memory-budget needs a size, e.g. 512M"},
      {{"--count", path}, "--count and --time-limit go only with --unbounded"},
      {{"--unbounded", "--time-limit", "soon", path}, "not a number of seconds above 0 for --time-limit: 'soon'"},
  };
  for (const auto& [args, fault] : cases) {
    const ToolRun run = RunTool(args);
    // Status 2 sets a wrong command line apart from a list that could not be searched, which gives
    // 1.
    EXPECT_EQ(run.status, 2) << fault;
    const std::vector<std::string> lines = run.ErrLines();
    ASSERT_GE(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "kototsuna-search: " + fault);
    EXPECT_EQ(lines[1].rfind("usage: kototsuna-search", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(SearchToolTest, InterruptStopsTheSearch) {
  bool sent = false;
  const ToolRun run =
      RunTool({"--force", File("dense.txt", DenseList())}, [&sent](const std::string& err, pid_t child) {
        // Waiting for the PHASE2 label makes sure that the signal meets a search already growing.
        // The flag keeps it to one signal, since the label stays in the text on later calls.
        if (!sent && err.find("PHASE2") != std::string::npos) {
          kill(child, SIGINT);
          sent = true;
        }
      });
  // Had the child ended before PHASE2, the checks below would say nothing about interrupts.
  ASSERT_TRUE(sent);
  // 130 is 128 plus the number of SIGINT, 2, as shells report it.
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.out, "");
  ASSERT_FALSE(run.ErrLines().empty());
  EXPECT_EQ(run.LastErrLine(), "検索を中止しました");
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves far more address space
TEST_F(SearchToolTest, MillionsOfLinesAreWrittenInLittleMemory) {
  // Under a limit of 256 MiB of address space, far below the 805 MB the
  // lines take: they are made one by one as they are written.
  ToolOptions options;
  options.address_space = rlim_t{256} << 20;
  options.count_only = true;
  const std::string path = File("layers.txt", LayeredList());
  const ToolRun lines = RunTool({path}, {}, options);
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(lines.out_lines, 16777216u);
  // A line holds six words of 6 bytes, five arrows of 2 and a CR LF, 48 bytes in all, times 16^6
  // lines.
  EXPECT_EQ(lines.out_bytes, 805306368u);
  EXPECT_EQ(lines.LastErrLine().rfind("最長6連続の組合せが16777216パターン見つかりました", 0), 0u);
  const ToolRun keys = RunTool({"--keys", path}, {}, options);
  EXPECT_EQ(keys.status, 0) << keys.err;
  EXPECT_EQ(keys.out_lines, 16777216u);
  // The list has 96 items, so a key takes two digits per word: 12 digits and a line feed.
  EXPECT_EQ(keys.out_bytes, 16777216u * 13);
}
#endif

TEST_F(SearchToolTest, InterruptStopsTheWritingOfTheResults) {
  ToolOptions options;
  options.count_only = true;
  bool sent = false;
  // The first output bytes show that the search is over and the writing has begun, so the
  // interrupt meets the other stage and the closing message differs from that of a stopped search.
  options.on_out = [&sent](std::uint64_t bytes, pid_t child) {
    if (!sent && bytes > 0) {
      kill(child, SIGINT);
      sent = true;
    }
  };
  const ToolRun run = RunTool({File("layers.txt", LayeredList())}, {}, options);
  ASSERT_TRUE(sent);
  EXPECT_EQ(run.status, 130);
  // Fewer bytes than the full result show that the writing was really cut short.
  EXPECT_LT(run.out_bytes, 805306368u);
  EXPECT_EQ(run.out_bytes % 48, 0u);  // whole lines only
  EXPECT_EQ(run.LastErrLine(), "結果の出力を中止しました");
}

}  // namespace
}  // namespace kototsuna
