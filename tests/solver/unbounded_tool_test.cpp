// kototsuna-search --unbounded, run as a separate process.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kana/shift_jis.h"
#include "support/shift_jis_text.h"
#include "support/tool_process.h"
#include "support/unit_lists.h"

namespace kototsuna {
namespace {

using testing::Sjis;

using testing::RunTool;
using testing::ToolRun;

class UnboundedToolTest : public testing::ToolTest {};

std::vector<int> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<int> numbers;
  for (int n; in >> n;) numbers.push_back(n);
  return numbers;
}

// A list whose longest multisets are far too many to count in a moment:
// 300 distinct words over 12 folded kana.
std::string DenseList() {
  const std::vector<std::string> ends = {"か", "が", "さ", "ざ", "た", "だ", "は", "ば", "ぱ", "ま", "な", "ら"};
  const std::vector<std::string> middles = {"い", "う", "え", "お", "き", "く", "け", "こ", "し", "す"};
  std::mt19937 random(5);
  std::set<std::string> words;
  while (words.size() < 300) {
    std::string word = ends[random() % ends.size()];
    for (int k = 0; k < 1 + static_cast<int>(random() % 3); ++k) word += middles[random() % middles.size()];
    words.insert(word + ends[random() % ends.size()]);
  }
  std::string bytes;
  for (const std::string& word : words) bytes += Sjis(word) + "\r\n";
  return bytes;
}

TEST_F(UnboundedToolTest, WritesTheChainAsAResultLine) {
  // The words may come in any list order: the chain follows the links.
  const ToolRun run = RunTool({"--unbounded", File("list.txt", Sjis("めだか\r\nかめ\r\nりす\r\nすずめ\r\n"))});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Sjis("りす") + "\x81\xA8" + Sjis("すずめ→めだか→かめ") + "\r\n");
  EXPECT_EQ(run.LastErrLine().rfind("最長4連続のしりとりが見つかりました（最長を確認済み） （0:00:", 0), 0u) << run.err;
}

TEST_F(UnboundedToolTest, KeysAndCountLines) {
  struct Case {
    std::vector<std::string> args;
    std::string list;
    std::vector<int> keys;
    std::string count_line;
    std::string outcome_start;
  };
  const std::vector<Case> cases = {
      // Copies: either かさ may come first, and the circuit has no other form.
      {{"--keys", "--count"},
       "かさ\nさか\nかさ\n",
       {0, 1, 2},
       "2",
       "最長3連続のしりとりが見つかりました（最長を確認済み、全2通り）"},
      // Folded, the three words close a circuit: three starting points.
      {{"--keys", "--count", "--fold"},
       "かが\nかば\nはか\n",
       {0, 1, 2},
       "3",
       "最長3連続のしりとりが見つかりました（最長を確認済み、全3通り）"},
      {{"--keys", "--count"}, "りす\nかめ\nx\n\n", {}, "0", "しりとりになる組み合わせが見つかりませんでした"},
  };
  for (const Case& test : cases) {
    std::vector<std::string> args{"--unbounded"};
    args.insert(args.end(), test.args.begin(), test.args.end());
    args.push_back(File("list.txt", Sjis(test.list)));
    const ToolRun run = RunTool(args);
    SCOPED_TRACE(test.list);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::size_t line_end = run.out.find('\n');
    ASSERT_NE(line_end, std::string::npos);
    EXPECT_EQ(Numbers(run.out.substr(0, line_end)), test.keys);
    EXPECT_EQ(run.out.substr(line_end + 1), test.count_line + "\n");
    EXPECT_EQ(run.LastErrLine().rfind(test.outcome_start, 0), 0u) << run.err;
  }
}

// The conditions as the terminal gives them: words matched against the
// list's items, kana read as the rules read ends; conditions that no chain
// meets, and words not in the list, end with status 1 and say why.
TEST_F(UnboundedToolTest, ConditionsOnTheChain) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // UTF-8 (--utf8)
    std::string last_err_start;
  };
  const std::string list = "あか\nかさ\nさた\nたき\nかな\nなた\nさん\nかさ\n";
  const std::vector<Case> cases = {
      {{"--first", "かさ"}, 0, "かさ→さた→たき\r\n", "最長3連続"},
      // あか→かさ→さた is as long: the chain taken is the solver's.
      {{"--first", "あか", "--last-kana", "た"}, 0, "あか→かな→なた\r\n", "最長3連続"},
      {{"--first-kana", "ざ", "--fold", "--count"}, 0, "さた→たき\r\n", "最長2連続のしりとりが見つかりました（最長を確認済み、全1通り）"},
      {{"--last", "なた", "--count"}, 0, "あか→かな→なた\r\n", "最長3連続のしりとりが見つかりました（最長を確認済み、全1通り）"},
      // Both copies of かさ are left out.
      {{"--exclude", "かさ", "--exclude", "かな"}, 0, "さた→たき\r\n", "最長2連続"},
      {{"--require", "さん"}, 0, "あか→かさ→さん\r\n", "最長3連続"},
      {{"--first", "あか", "--last", "あか"}, 1, "\r\n",
       "条件を満たすしりとりは見つかりませんでした（最初の語と最後の語が同じです）"},
      {{"--last-kana", "ん", "--skip-n"}, 1, "\r\n", "条件を満たすしりとりは見つかりませんでした （"},
      {{"--first", "いぬ"}, 1, "", "kototsuna-search: 'いぬ' is not in the word list"},
      {{"--last-kana", "かな"}, 1, "", "kototsuna-search: not one kana for --last-kana: 'かな'"},
  };
  const std::string path = File("list.txt", Sjis(list));
  for (const Case& test : cases) {
    std::vector<std::string> args{"--unbounded", "--utf8"};
    args.insert(args.end(), test.args.begin(), test.args.end());
    args.push_back(path);
    SCOPED_TRACE(test.args[0] + " " + test.args[1]);
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, test.status) << run.err;
    EXPECT_EQ(run.out, test.out);
    EXPECT_EQ(run.LastErrLine().rfind(test.last_err_start, 0), 0u) << run.err;
  }
  // A condition needs its value (the exhaustive search takes them too:
  // search_tool_test).
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--unbounded", path, "--require"},
           {path, "--first"},
       }) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
}

TEST_F(UnboundedToolTest, NoLinkGivesAnEmptyLine) {
  const ToolRun run = RunTool({"--unbounded", File("list.txt", Sjis("りす\nかめ\n"))});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "\r\n");
}

TEST_F(UnboundedToolTest, RefusesBadUsageAndMissingFiles) {
  const std::string list = File("list.txt", Sjis("りす\nすずめ\n"));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--count", list},
           {"--time-limit", "5", list},
           {"--unbounded", "--time-limit", "soon", list},
           {"--unbounded", "--time-limit", "0", list},
           {"--unbounded", "--time-limit"},
       }) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
  // A failure names its cause, as the exhaustive search's does.
  const std::string missing_path = (dir_ / "missing.txt").string();
  const ToolRun missing = RunTool({"--unbounded", missing_path});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "kototsuna-search: cannot read word list file '" + missing_path + "': no such file\n");
  EXPECT_EQ(missing.out, "");
  const ToolRun folder = RunTool({"--unbounded", dir_.string()});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "kototsuna-search: cannot read word list file '" + dir_.string() + "': it is a folder\n");
}

TEST_F(UnboundedToolTest, WarnsLikeTheExhaustiveSearchAndSearchesWhatItRead) {
  const std::string path = File("list.txt", Sjis("りす\nすずめ\n") + std::string(1, '\0') + Sjis("めだか\n"));
  const ToolRun run = RunTool({"--unbounded", "--keys", path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0 1\n");
  ASSERT_FALSE(run.ErrLines().empty());
  EXPECT_EQ(run.ErrLines()[0], "kototsuna-search: reading stopped at a NUL byte at offset 12 of '" + path +
                                   "'; the rest of the file was not read");

  const std::string utf16 = File("utf16.txt", std::string("\xFF\xFE\x8A\x30\r\0\n\0", 8));
  const ToolRun refused = RunTool({"--unbounded", utf16});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "kototsuna-search: cannot read word list file '" + utf16 +
                             "': it is UTF-16 text; save it as UTF-8 or Shift-JIS\n");
}

// Ctrl-C while counting keeps the proven chain and gives the count so far
// as a lower bound.
TEST_F(UnboundedToolTest, InterruptWhileCountingGivesALowerBound) {
  bool sent = false;
  const ToolRun run = RunTool({"--unbounded", "--fold", "--keys", "--count", File("list.txt", DenseList())},
                              [&](const std::string& err, pid_t child) {
                                if (!sent && err.find("数え上げ中") != std::string::npos) {
                                  kill(child, SIGINT);
                                  sent = true;
                                }
                              });
  ASSERT_TRUE(sent) << run.err;
  EXPECT_EQ(run.status, 3) << run.err;
  const std::size_t line_end = run.out.find('\n');
  ASSERT_NE(line_end, std::string::npos);
  EXPECT_GT(Numbers(run.out.substr(0, line_end)).size(), 50u);
  EXPECT_EQ(run.out.substr(line_end + 1, 2), ">=");
  EXPECT_NE(run.LastErrLine().find("（最長を確認済み、"), std::string::npos) << run.err;
  EXPECT_NE(run.LastErrLine().find("通り以上）"), std::string::npos) << run.err;
}

std::string ListBytes(const std::vector<std::string>& items) {
  std::string bytes;
  for (const std::string& item : items) bytes += item + "\r\n";
  return bytes;
}

// A time limit of half a second on 200,000 words over 3,000 units ends in
// the reading into classes, the loading or the first linear solve, which
// alone takes CLP seconds: stopped with status 3 before any chain is found.
TEST_F(UnboundedToolTest, TimeLimitInTheFirstSolveOfALargeList) {
  const ToolRun run = RunTool({"--unbounded", "--keys", "--count", "--time-limit", "0.5",
                               File("list.txt", ListBytes(testing::RandomUnitWords(200000, 3000, 1)))});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.out, "\nunknown\n");
  EXPECT_EQ(run.LastErrLine().rfind("しりとりはまだ見つかっていません（時間切れ、最長は200000連続以下）", 0), 0u)
      << run.err;
}

// Ctrl-C on a ring of 2,500 units with shortcuts, whose one longest
// multiset needs a determinant of 2,499 rows (minutes of work) to count:
//   - at the first search line: the first solve has proven the length, so
//     the signal lands at the end of the search or in counting, and is not
//     lost on the way;
//   - once counting starts: in the enumeration or in the determinant.
// Either way: status 3, the proven chain, and the lower bound it makes
// itself.
TEST_F(UnboundedToolTest, InterruptDuringACountKeepsTheProvenChain) {
  for (const char* line : {"探索中", "数え上げ中"}) {
    SCOPED_TRACE(line);
    bool sent = false;
    const ToolRun run = RunTool(
        {"--unbounded", "--keys", "--count", File("list.txt", ListBytes(testing::UnitRingWithShortcuts(2500, 3)))},
        [&](const std::string& err, pid_t child) {
          if (!sent && err.find(line) != std::string::npos) {
            kill(child, SIGINT);
            sent = true;
          }
        });
    ASSERT_TRUE(sent) << run.err;
    EXPECT_EQ(run.status, 3) << run.err;
    const std::size_t line_end = run.out.find('\n');
    ASSERT_NE(line_end, std::string::npos);
    EXPECT_EQ(Numbers(run.out.substr(0, line_end)).size(), 5000u);
    EXPECT_EQ(run.out.substr(line_end + 1), ">=1\n");
    EXPECT_NE(run.LastErrLine().find("最長5000連続のしりとりが見つかりました（最長を確認済み、1通り以上）"),
              std::string::npos)
        << run.err;
  }
}

// A time limit too short for even the first solve: no chain, no count,
// the bound of every linking word, status 3.
TEST_F(UnboundedToolTest, TimeLimitBeforeAnyChain) {
  const ToolRun run = RunTool(
      {"--unbounded", "--keys", "--count", "--time-limit", "1e-9", File("list.txt", Sjis("りす\nすずめ\nめだか\n"))});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.out, "\nunknown\n");
  EXPECT_EQ(run.LastErrLine().rfind("しりとりはまだ見つかっていません（時間切れ、最長は3連続以下） （0:00:00）", 0), 0u)
      << run.err;
}

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// How far past its budget the tool's peak resident memory may go: the
// program's own memory before it reads the list (about 12 MB: the libraries
// of CBC, GMP and the C++ runtime), which the budget comes on top of, and
// 12 MB of slack for what grows between two readings of the figure.
constexpr std::uint64_t kResidentAllowance = 24 * kMiB;

// The sanitizer's shadow memory and quarantine make the resident figures
// mean something else.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kResidentFiguresHold = false;
#else
constexpr bool kResidentFiguresHold = true;
#endif

// The part of an outcome line before its elapsed time.
std::string WithoutElapsed(const std::string& line) { return line.substr(0, line.rfind(" （")); }

// Counting a ring of 2,500 units with shortcuts fills its determinant's
// matrix in by tens of megabytes a second. At the budget, from the option
// or the environment, the count is cut short: the proven chain and a count
// of at least 1 are written, the outcome names the budget, and the process
// never held much more than it.
TEST_F(UnboundedToolTest, TheMemoryBudgetCutsACountShortAndKeepsTheChain) {
  const std::string path = File("list.txt", ListBytes(testing::UnitRingWithShortcuts(2500, 3)));
  struct Case {
    std::vector<std::string> budget_args;
    const char* environment;  // KOTOTSUNA_MEMORY_BUDGET, when set
    std::uint64_t budget;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"--memory-budget", "16M"}, nullptr, 16 * kMiB, "16 MB"},
      {{"--memory-budget", "48MiB"}, nullptr, 48 * kMiB, "48 MB"},
      {{}, "24M", 24 * kMiB, "24 MB"},
      // The option wins over the environment.
      {{"--memory-budget", "32M"}, "8G", 32 * kMiB, "32 MB"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.shown);
    std::vector<std::string> args{"--unbounded", "--keys", "--count"};
    args.insert(args.end(), test.budget_args.begin(), test.budget_args.end());
    args.push_back(path);
    if (test.environment != nullptr) setenv("KOTOTSUNA_MEMORY_BUDGET", test.environment, 1);
    const ToolRun run = RunTool(args);
    unsetenv("KOTOTSUNA_MEMORY_BUDGET");
    EXPECT_EQ(run.status, 3) << run.err;
    const std::size_t line_end = run.out.find('\n');
    ASSERT_NE(line_end, std::string::npos);
    EXPECT_EQ(Numbers(run.out.substr(0, line_end)).size(), 5000u);
    EXPECT_EQ(run.out.substr(line_end + 1), ">=1\n");
    EXPECT_EQ(WithoutElapsed(run.LastErrLine()),
              "最長5000連続のしりとりが見つかりました（最長を確認済み、1通り以上、メモリが上限の" + test.shown +
                  "に達したため数え上げを中断）")
        << run.err;
    if (kResidentFiguresHold) {
      EXPECT_LE(run.peak_rss_bytes, test.budget + kResidentAllowance);
    }
  }
}

// 200,000 words over 3,000 units need more than 16 MB for their classes and
// the program: the run fails before any search, naming the budget.
TEST_F(UnboundedToolTest, ABudgetTooSmallToSetUpFailsNamingIt) {
  const ToolRun run = RunTool({"--unbounded", "--keys", "--memory-budget", "16M",
                               File("list.txt", ListBytes(testing::RandomUnitWords(200000, 3000, 1)))});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kototsuna-search: メモリの上限16 MBでは最長しりとりの探索を始められませんでした\n");
  if (kResidentFiguresHold) {
    EXPECT_LE(run.peak_rss_bytes, 16 * kMiB + kResidentAllowance);
  }
}

// A budget the run stays within changes nothing: the same output, status
// and outcome as without one, proven or counted.
TEST_F(UnboundedToolTest, ABudgetNotReachedChangesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string list;
  };
  const std::vector<Case> cases = {
      {{}, Sjis("めだか\r\nかめ\r\nりす\r\nすずめ\r\n")},
      {{"--keys", "--count", "--fold"}, Sjis("かが\nかば\nはか\n")},
      {{"--keys", "--count"}, ListBytes(testing::UnitRing(300))},
      {{"--keys"}, ListBytes(testing::RandomUnitWords(20000, 300, 2))},
  };
  for (const Case& test : cases) {
    std::vector<std::string> args{"--unbounded"};
    args.insert(args.end(), test.args.begin(), test.args.end());
    args.push_back(File("list.txt", test.list));
    const ToolRun plain = RunTool(args);
    args.insert(args.end() - 1, {"--memory-budget", "512M"});
    const ToolRun budgeted = RunTool(args);
    SCOPED_TRACE(test.list.substr(0, 40));
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(budgeted.status, 0) << budgeted.err;
    EXPECT_EQ(budgeted.out, plain.out);
    EXPECT_EQ(WithoutElapsed(budgeted.LastErrLine()), WithoutElapsed(plain.LastErrLine()));
    EXPECT_EQ(budgeted.LastErrLine().find("メモリ"), std::string::npos) << budgeted.err;
  }
}

TEST_F(UnboundedToolTest, HelpShowsTheBudgetAndTheConditionsForTheUnboundedSearch) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* line : {"kototsuna-search --unbounded [RULES] [CONDITIONS] [--count] [--time-limit SECONDS] "
                           "[--keys]\n                        [--memory-budget SIZE] FILE\n",
                           "  --first WORD ", "  --first-kana KANA ", "  --last WORD ", "  --last-kana KANA ",
                           "  --exclude WORD ", "  --require WORD "}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
  }
}

TEST_F(UnboundedToolTest, TimeLimitEndsWithStatusThree) {
  const ToolRun run =
      RunTool({"--unbounded", "--fold", "--keys", "--count", "--time-limit", "1", File("list.txt", DenseList())});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.out.find("\n>="), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kototsuna
