// Condition rows: each search under conditions beside itself without them, in alternating pairs.
#include "condition_rows.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "conditions/chain_conditions.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "engine/word_classes.h"
#include "engine/word_table.h"
#include "kana/shift_jis.h"
#include "report_text.h"
#include "tool_process.h"
#include "wordlist/word_list_file.h"

namespace kototsuna::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kSampleSeed = 14;  // the target rows' samples
// Seeds the single generator that the rows share. Draws happen in row order, so a list that could
// not be made, and so takes no draw, changes the first words of the rows after it.
constexpr unsigned kFirstWordSeed = 28;

// scripts/make-word-list with `selection` into `path`; the words, or
// nothing when the script or its dictionary failed.
std::optional<std::vector<std::string>> MadeList(const std::string& selection, const std::string& path) {
  // `selection` is left unquoted so that the shell splits it into several options, while the path
  // stays one argument. Errors are discarded, so a failure shows only through the exit status.
  const std::string command =
      std::string(KOTOTSUNA_MAKE_WORD_LIST) + " " + selection + " -o '" + path + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return ReadWordListFile(path);
}

// A word that some other word may follow under `rules`, drawn with `rng`.
int LinkingWord(const std::vector<std::string>& items, const EndRules& rules, std::mt19937& rng) {
  // Which words link depends on the end rules, so the table and classes are built afresh from
  // `rules` for each draw.
  const WordTable table(items, rules);
  const WordClasses classes(table);
  std::vector<int> linking;
  for (std::size_t w = 0; w < table.size(); ++w) {
    const std::uint32_t c = classes.ClassOf(w);
    // The kNoClass test has to come first: a word without a class has no successor count to ask
    // for.
    if (c != WordClasses::kNoClass && classes.SuccessorCount(c) > 0) linking.push_back(static_cast<int>(w));
  }
  // With nothing to draw from, -1 is returned and the generator is not advanced; both callers then
  // leave the row out.
  return linking.empty() ? -1 : linking[rng() % linking.size()];
}

struct Timed {
  double seconds = 0;
  SearchRunResult result;
};

// One whole RunEngineSearch, `repeats` times in a row: the mean time and
// the last result.
Timed TimeSearch(const std::vector<std::string>& items, const EndRules& rules, const ChainConditions& conditions,
                 int repeats) {
  Timed timed;
  GrowthOptions options;
  options.conditions = conditions;
  options.threads = 1;
  const Clock::time_point start = Clock::now();
  for (int r = 0; r < repeats; ++r) {
    SearchObserver quiet;
    NeverStop poll;
    // Each assignment replaces the previous run's result inside the timed span, so that cost is
    // part of the mean.
    timed.result = RunEngineSearch(items, rules, Clock::now(), quiet, poll, options);
  }
  // `repeats` must be at least 1 here; PrintExhaustiveRow ensures it with std::max.
  timed.seconds = std::chrono::duration<double>(Clock::now() - start).count() / repeats;
  return timed;
}

// Every handed-over chain meets the conditions.
bool ChainsMeet(const std::vector<std::string>& items, const EndRules& rules, const ChainConditions& conditions,
                const SearchRunResult& result) {
  // A key is a run of item numbers, each padded to the same width, which follows from the list's
  // size. At a width of 3, "005017" would be cut into 005 and 017 and read as items 5 and 17.
  const auto width = static_cast<std::size_t>(SlotWidth(items.size()));
  return result.result_lines.ForEachKey([&](std::string_view key) {
    std::vector<int> chain;
    for (std::size_t at = 0; at + width <= key.size(); at += width) {
      chain.push_back(std::stoi(std::string(key.substr(at, width))));
    }
    return MeetsConditions(items, rules, conditions, chain);
  });
}

bool PrintExhaustiveRow(const std::string& name, const std::vector<std::string>& items, const EndRules& rules,
                        int pairs, std::mt19937& rng) {
  ChainConditions conditions;
  const int first = LinkingWord(items, rules, rng);
  // A list where no word links prints no row and does not count as a failure.
  if (first < 0) return true;
  conditions.first_item = first;
  // Each side is repeated within a pair to last about 50 ms: single runs
  // of a few milliseconds would measure the clock.
  const double once = TimeSearch(items, rules, {}, 1).seconds;
  // A single run of 4 ms gives 0.05 / 0.004 = 12.5, cut to 12 repeats; one of 0.2 s gives 0,
  // raised to 1. The 1e-6 floor avoids dividing by zero. Only the search without conditions is
  // used for this, and both sides then run the same number of times.
  const int repeats = std::max(1, static_cast<int>(0.05 / std::max(once, 1e-6)));
  std::vector<double> plain;
  std::vector<double> conditioned;
  std::vector<double> ratios;
  Timed with;
  Timed without;
  for (int p = 0; p < pairs; ++p) {
    // Even pairs run the plain side first and odd pairs the conditioned side first, so a machine
    // that slows down or speeds up does not favour one side throughout.
    if (p % 2 == 0) without = TimeSearch(items, rules, {}, repeats);
    with = TimeSearch(items, rules, conditions, repeats);
    if (p % 2 == 1) without = TimeSearch(items, rules, {}, repeats);
    plain.push_back(without.seconds);
    conditioned.push_back(with.seconds);
    // The ratio is taken within each pair and its median printed, so the column need not equal the
    // quotient of the two median times.
    ratios.push_back(with.seconds / without.seconds);
  }
  // Only the last pair's conditioned result is checked.
  const bool meets = ChainsMeet(items, rules, conditions, with.result);
  std::printf("%-16s %4s %-22s %9s %9s %9s %8s %9s %8s  %s\n", name.c_str(), rules.fold ? "on" : "off",
              ShiftJisToUtf8(items[static_cast<std::size_t>(first)]).c_str(),
              (std::to_string(without.result.longest_length) + "/" + std::to_string(without.result.result_lines.size()))
                  .c_str(),
              (std::to_string(with.result.longest_length) + "/" + std::to_string(with.result.result_lines.size()))
                  .c_str(),
              Time(Median(plain)).c_str(), Time(Median(conditioned)).c_str(), Ratio(Median(ratios)).c_str(),
              (std::to_string(pairs) + "x" + std::to_string(repeats)).c_str(), meets ? "meet" : "FAIL");
  std::fflush(stdout);
  return meets;
}

// Compares whole processes and returns nothing: the chains are not checked here, so these rows
// cannot change the result of RunConditionRows.
void PrintUnboundedRow(const std::string& name, const std::string& path, const std::vector<std::string>& items,
                       const std::vector<std::string>& rule_options, const EndRules& rules,
                       const ConditionRowOptions& options, std::mt19937& rng, const std::string& scratch) {
  const int first = LinkingWord(items, rules, rng);
  if (first < 0) return;
  const std::string word = ShiftJisToUtf8(items[static_cast<std::size_t>(first)]);
  std::vector<std::string> plain_args{options.search_tool, "--unbounded", "--keys"};
  plain_args.insert(plain_args.end(), rule_options.begin(), rule_options.end());
  // Copied before the path is added, so that both commands share the same rule options and the
  // path comes last in each, after the extra conditions.
  std::vector<std::string> conditioned_args = plain_args;
  conditioned_args.insert(conditioned_args.end(), {"--first", word, "--last-kana", "ん"});
  plain_args.push_back(path);
  conditioned_args.push_back(path);
  std::vector<double> plain;
  std::vector<double> conditioned;
  std::vector<double> ratios;
  ToolRun with;
  ToolRun without;
  for (int p = 0; p < options.pairs; ++p) {
    if (p % 2 == 0) without = RunTool(plain_args, options.tool_timeout_seconds, scratch);
    with = RunTool(conditioned_args, options.tool_timeout_seconds, scratch);
    if (p % 2 == 1) without = RunTool(plain_args, options.tool_timeout_seconds, scratch);
    // A run stopped at the timeout still enters the medians with the time it had taken, which is
    // then only a lower bound; the "ended" column shows how the last pair ended.
    plain.push_back(without.seconds);
    conditioned.push_back(with.seconds);
    ratios.push_back(with.seconds / without.seconds);
  }
  std::printf("%-16s %7zu %-20s %9s %9s %8s  %s / %s\n", name.c_str(), items.size(), word.c_str(),
              Time(Median(plain)).c_str(), Time(Median(conditioned)).c_str(), Ratio(Median(ratios)).c_str(),
              HowItEnded(without, options.tool_timeout_seconds).c_str(),
              HowItEnded(with, options.tool_timeout_seconds).c_str());
  std::printf("    without: %s\n    with:    %s\n", without.last_error_line.c_str(), with.last_error_line.c_str());
  std::fflush(stdout);
}

}  // namespace

bool RunConditionRows(const ConditionRowOptions& options) {
  // The process id in the name keeps benches running at the same time out of each other's lists.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kototsuna-bench-conditions-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::mt19937 rng(kFirstWordSeed);
  bool all_meet = true;
  std::printf(
      "\n== Conditions: the exhaustive search with a first word (drawn among the words that link) against the\n"
      "   same search without, whole RunEngineSearch on one thread, medians of %d alternating pairs (P x R: each\n"
      "   side run R times in a row within a pair); longest/chains without and with\n",
      options.pairs);
  std::printf("%-16s %4s %-22s %9s %9s %9s %8s %9s %8s  %s\n", "list", "fold", "first word", "without", "with",
              "t without", "t with", "with/w-o", "pairs", "chains");
  for (const std::size_t size : {120, 130, 140, 150}) {
    const std::string path = (dir / ("skk-" + std::to_string(size) + ".txt")).string();
    const auto items = MadeList("--sample " + std::to_string(size) + " --seed " + std::to_string(kSampleSeed), path);
    if (!items) {
      std::printf("skk-%zu: no list; is skkdic installed?\n", size);
      continue;
    }
    // Both fold settings use the same words, but each draws its own first word.
    for (const bool fold : {false, true}) {
      const std::string name = "skk-" + std::to_string(size) + "#" + std::to_string(kSampleSeed);
      // The call stands left of && so that the row is still run and printed after an earlier
      // failure.
      all_meet = PrintExhaustiveRow(name, *items, EndRules{.fold = fold}, options.pairs, rng) && all_meet;
    }
  }
  std::printf(
      "\n== Conditions: kototsuna-search --unbounded with --first WORD --last-kana ん against the same without,\n"
      "   whole processes (wall time), medians of %d alternating pairs; the target is with/w-o <= 2\n",
      options.pairs);
  std::printf("%-16s %7s %-20s %9s %9s %8s  %s\n", "list", "words", "first word", "without", "with", "with/w-o",
              "ended");
  // The rules are given twice, as options for the child process and as EndRules for drawing the
  // first word. The two must agree, or the word drawn might have no successor in the tool's
  // search.
  const struct {
    const char* name;
    const char* selection;
    std::vector<std::string> rule_options;
    EndRules rules;
  } every[] = {{"skk all", "--all", {}, EndRules{}},
               {"katakana all", "--katakana --all", {"--katakana", "--long-vowel"},
                EndRules{.katakana = true, .long_vowel = true}}};
  for (const auto& list : every) {
    // Takes three letters after the dashes: "--all" gives all-all.txt and "--katakana --all" gives
    // kat-all.txt. A new entry needs different letters there, or it would write over another
    // list's file.
    const std::string path = (dir / (std::string(list.selection).substr(2, 3) + "-all.txt")).string();
    const auto items = MadeList(list.selection, path);
    if (!items) {
      std::printf("%s: no list; is skkdic installed?\n", list.name);
      continue;
    }
    PrintUnboundedRow(list.name, path, *items, list.rule_options, list.rules, options, rng, dir.string());
  }
  // The directory also serves RunTool as scratch space, so it is removed only after the last row.
  std::filesystem::remove_all(dir);
  return all_meet;
}

}  // namespace kototsuna::bench
