// Target rows: engine / depth-first ratios on generated and dictionary lists, and whole tool runs.
#include "target_rows.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "paired_timing.h"
#include "report_text.h"
#include "tool_process.h"
#include "word_lists.h"
#include "wordlist/word_list_file.h"

namespace kototsuna::bench {
namespace {

// Seeds picked by trying: the profile each comment gives is what they made
// when they were picked, and the rows print it again on every run.
// 70 words, heads from 16 kinds, tails from kinds 6 to 27, seed 256: ~7.7M
// chains in all, longest chains of 23 (2304 of them).
constexpr unsigned kTwoUnitSeed = 256;
constexpr std::size_t kDenseUnits = 62;  // 100 words over 62 units, seed 3: ~167k longest chains of 24
constexpr unsigned kDenseSeed = 3;
constexpr unsigned kSampleSeed = 14;      // 120..150 words: longest 18..22 plain, 24..28 folded (unbounded)
constexpr unsigned kBigSampleSeed = 135;  // 200 words: ~25M longest chains of 24
// Shared by the 1000- and 9999-word lists, whose rows expect the tool to refuse the work and end
// with exit 1.
constexpr unsigned kRefusedSeed = 1;

// The shell runs this command, so the dictionary and output paths stand in single quotes and must
// hold none themselves. The script's own stderr is dropped; the caller learns of a failure from
// the result alone.
bool MakeWordList(const TargetOptions& options, std::size_t size, unsigned seed, const std::string& path) {
  const std::string command = options.make_word_list + " --sample " + std::to_string(size) + " --seed " +
                              std::to_string(seed) + " --dictionary '" + options.dictionary + "' -o '" + path +
                              "' 2>/dev/null";
  // The status is 0 when the script exits with 0. A script the shell cannot find gives a non-zero
  // status as well, so it counts as a failure too.
  return std::system(command.c_str()) == 0;
}

std::optional<WordList> SampleList(const TargetOptions& options, const std::string& dir, std::size_t size,
                                   unsigned seed, bool fold) {
  const std::string path = dir + "/skk-" + std::to_string(size) + "-" + std::to_string(seed) + ".txt";
  // The file name holds size and seed but not fold, so the plain and folded rows of one size share
  // a file: the first call writes skk-120-14.txt and the second finds it, which keeps the words
  // the same in both rows.
  if (!std::filesystem::exists(path) && !MakeWordList(options, size, seed, path)) return std::nullopt;
  const auto items = ReadWordListFile(path);
  if (!items) return std::nullopt;
  WordList list;
  list.name = "skk-" + std::to_string(size) + "#" + std::to_string(seed);
  list.items = *items;
  list.rules.fold = fold;
  list.density = "real";
  return list;
}

void PrintRatioHeader() {
  std::printf("%-22s %5s %4s %3s %8s %8s %10s %10s %9s %7s %7s  %s\n", "list", "n", "fold", "max", "longest", "stored",
              "engine", "dfs", "eng/dfs", "target", "pairs", "keys");
}

// False means that the keys differed, and nothing else: a missed target or a capped run still
// gives true.
bool PrintRatioRow(const WordList& list, const TargetOptions& options, double target) {
  const PairedTimes times = TimeInPairs(list, options.pairs, options.cap_seconds);
  char target_text[16];
  std::snprintf(target_text, sizeof target_text, "<=%.2f", target);
  if (!times.engine_failure.empty()) {
    std::printf("%-22s %5zu %4s  engine failed: %s\n", list.name.c_str(), list.items.size(), list.rules.fold ? "on" : "off",
                times.engine_failure.c_str());
    std::fflush(stdout);
    // A failed engine run leaves no keys to compare, so it is shown in the row but does not count
    // as a difference.
    return true;
  }
  const double engine = Median(times.engine_seconds);
  const double dfs = Median(times.dfs_seconds);
  std::string engine_text = times.engine_capped ? ">" + Time(engine) : Time(engine);
  std::string dfs_text = times.dfs_capped ? ">" + Time(dfs) : Time(dfs);
  std::string ratio;
  if (times.engine_capped && times.dfs_capped) {
    // Both times are lower bounds here, and their quotient bounds the true ratio on neither side.
    ratio = "?";
  } else if (times.dfs_capped) {
    // With the engine at 3 s and the enumeration stopped at 60 s, the row shows a bound of 0.05.
    ratio = "<" + Ratio(engine / dfs);  // the enumeration would have taken longer still
  } else if (times.engine_capped) {
    // The reverse case: an engine stopped at 60 s against a 20 s enumeration is at least 3 times
    // slower.
    ratio = ">" + Ratio(engine / dfs);
  } else {
    // The median of the per-pair ratios, not the ratio of the two medians printed beside it. Pairs
    // of 1/2, 4/4 and 3/10 s give 0.5, where the medians alone would give 3/4 = 0.75. A slow spell
    // that hits both halves of a pair largely cancels out this way.
    ratio = Ratio(Median(times.ratios));
  }
  // An engine run stopped at the cap has no final counts, so those columns show "?" and the
  // per-length line is left out. A capped enumeration does not matter here.
  const bool counted = !times.engine_capped;
  const std::string pairs = std::to_string(times.ratios.size()) + "x" + std::to_string(times.repeats);
  // The strings behind these c_str() calls are temporaries that live until the whole printf
  // statement ends; storing the pointers in variables first would leave them dangling.
  std::printf("%-22s %5zu %4s %3s %8s %8s %10s %10s %9s %7s %7s  %s\n", list.name.c_str(), list.items.size(),
              list.rules.fold ? "on" : "off", counted ? std::to_string(times.longest_length).c_str() : "?",
              counted ? Count(times.longest_count).c_str() : "?", counted ? Count(times.stored_chains).c_str() : "?",
              engine_text.c_str(), dfs_text.c_str(), ratio.c_str(), target_text, pairs.c_str(),
              times.keys_check.c_str());
  if (counted) {
    std::string counts = "    chains per length 2..:";
    for (const std::string& count : times.chains_per_length) counts += " " + count;
    std::printf("%s\n", counts.c_str());
  }
  std::fflush(stdout);
  return times.keys_check != "DIFFERENT";
}

void PrintToolRow(const std::string& name, const ToolRun& run, double timeout, const std::string& targets) {
  std::printf("%-22s %9s %9.0f MB  %-28s  %s\n", name.c_str(), Time(run.seconds).c_str(),
              static_cast<double>(run.peak_rss_kb) / 1024.0, HowItEnded(run, timeout).c_str(), targets.c_str());
  // When the forecast is also the last stderr line, as the refused rows expect, it is printed
  // once, below. A separate forecast line therefore shows that the tool wrote something after it.
  if (!run.forecast_line.empty() && run.forecast_line != run.last_error_line) {
    std::printf("    forecast line:    %s\n", run.forecast_line.c_str());
  }
  std::printf("    last stderr line: %s\n", run.last_error_line.empty() ? "(none)" : run.last_error_line.c_str());
  std::fflush(stdout);
}

}  // namespace

bool RunTargetRows(const TargetOptions& options) {
  bool all_same = true;
  std::printf(
      "\n== Targets: engine / depth-first time ratio, median of up to %d alternating pairs (engine first, then\n"
      "   depth-first first, and so on; the machine is shared, so single runs mislead). engine = items to longest\n"
      "   chains through RunEngineSearch; dfs = table, successors and enumeration. Either is stopped after %.0f s\n"
      "   (\">\" marks a capped time; the ratio is then a bound and no further pairs run). pairs: P x R = P pairs,\n"
      "   each side run R times in a row and averaged when one run is short; the ratio is the median of P.\n",
      options.pairs, options.cap_seconds);
  PrintRatioHeader();
  // The call stands left of && so that it runs even after an earlier row has failed; the other way
  // round, one difference would skip the remaining rows. The 28 is one past the last tail kind.
  all_same = PrintRatioRow(TwoUnitList(70, TwoUnitKinds{16, 6, 28}, kTwoUnitSeed), options, 0.5) && all_same;
  all_same = PrintRatioRow(RandomList(100, kDenseUnits, kDenseSeed), options, 0.5) && all_same;

  const bool have_dictionary = std::filesystem::exists(options.dictionary);
  // The process id in the name keeps benches running at the same time out of each other's lists
  // and stderr files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kototsuna-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  if (!have_dictionary) {
    std::printf("skk samples: skipped, %s is missing (install the skkdic package)\n", options.dictionary.c_str());
  } else {
    for (const std::size_t size : {120, 130, 140, 150}) {
      for (const bool fold : {false, true}) {
        const auto list = SampleList(options, dir.string(), size, kSampleSeed, fold);
        if (!list) {
          std::printf("skk-%zu: %s could not make the list\n", size, options.make_word_list.c_str());
          // A list that could not be made loses its row but leaves the result as it was.
          continue;
        }
        all_same = PrintRatioRow(*list, options, 0.25) && all_same;
      }
    }
  }

  std::printf(
      "\n== Targets: whole kototsuna-search runs as a child process (stdout thrown away; time is wall time,\n"
      "   memory the child's own peak resident set, sampled from /proc every 5 ms)\n");
  std::printf("%-22s %9s %12s  %-28s  %s\n", "list", "time", "peak RSS", "ended", "targets");
  if (!have_dictionary) {
    std::printf("skipped: %s is missing (install the skkdic package)\n", options.dictionary.c_str());
  } else {
    const std::string big_path = (dir / "skk-200.txt").string();
    if (MakeWordList(options, 200, kBigSampleSeed, big_path)) {
      // RunTool passes these arguments to execv without a shell, so they need no quoting, and
      // search_tool must be a path since PATH is not searched. The child's stderr goes to a file
      // in dir, which has to exist by now.
      const ToolRun run = RunTool({options.search_tool, "--keys", "--memory-budget", "12G", big_path},
                                  options.big_tool_timeout_seconds, dir.string());
      PrintToolRow("skk-200#" + std::to_string(kBigSampleSeed) + " --keys", run, options.big_tool_timeout_seconds,
                   "targets <=20 s, <=1 GB (--memory-budget 12G)");
    }
    for (const std::size_t size : {1000, 9999}) {
      const std::string path = (dir / ("skk-" + std::to_string(size) + ".txt")).string();
      if (!MakeWordList(options, size, kRefusedSeed, path)) continue;
      // The timeout given here is longer than the 10 s target by default, so a run that misses the
      // target can still finish and show by how much.
      const ToolRun run = RunTool({options.search_tool, "--keys", "--memory-budget", "4G", path},
                                  options.tool_timeout_seconds, dir.string());
      PrintToolRow("skk-" + std::to_string(size) + "#" + std::to_string(kRefusedSeed) + " --keys", run,
                   options.tool_timeout_seconds,
                   "target <=10 s, refused: exit 1, forecast last on stderr (no --force; --memory-budget 4G)");
    }
  }
  // Comes after the last RunTool call, since the lists and the captured stderr live in this
  // directory.
  std::filesystem::remove_all(dir);
  // Reflects the key comparisons of the ratio rows alone; how the tool runs ended is printed but
  // not judged.
  return all_same;
}

}  // namespace kototsuna::bench
