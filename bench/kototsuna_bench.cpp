// kototsuna-bench: measures the chain search engine against the literal
// search and a plain depth-first enumeration on seeded word lists.
//
// For every list it prints the chains found per length, the time of the
// engine, of the literal search (skipped when its exact number of examined
// combinations is above the cap) and of the depth-first enumeration, their
// ratios, the engine's peak storage per stored state, and whether all three
// handed over the same keys. Then the target rows (target_rows.h): paired
// engine / depth-first ratios and whole kototsuna-search runs; then the
// condition rows (condition_rows.h): both searches under conditions beside
// themselves without.
//
//   kototsuna-bench [--quick] [--no-literal] [--literal-cap COMBINATIONS]
//                   [--only lists|targets|conditions] [--pairs N] [--cap SECONDS] [--tool-timeout SECONDS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "depth_first.h"
#include "engine/chain_growth.h"
#include "engine/search_run.h"
#include "engine/word_table.h"
#include "kana/shift_jis.h"
#include "reference/literal_search.h"
#include "report_text.h"
#include "support/all_lines.h"
#include "condition_rows.h"
#include "target_rows.h"
#include "texts/search_texts.h"
#include "word_lists.h"

namespace kototsuna::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

// ---------------------------------------------------------------- engine

struct EngineRun {
  double seconds = 0;         // whole run, best of the repeats
  double growth_seconds = 0;  // PHASE2 to the end of growth, best of the repeats
  SearchRunResult result;
  std::vector<std::string> lines;  // the result lines, rendered
  std::size_t line_bytes = 0;      // their bytes, counted inside the timing
  std::vector<std::string> keys;
  std::vector<std::pair<int, std::string>> phases;
  std::vector<std::string> tango_lines;
};

class TimingView final : public SearchObserver {
 public:
  void PhaseStarted(int phase, const WideCount& count) override {
    if (phase == 2) growth_started = Clock::now();
    if (record) phases.emplace_back(phase, PhaseStartedText(phase, count));
  }
  void TableBuilt(const WordTable& table) override {
    if (!record) return;
    for (std::size_t n = 0; n < table.size(); ++n) tango_lines.push_back(table.TangoLine(n));
  }
  void LongestChainsFound(const ChainSet& chains) override {
    growth_ended = Clock::now();
    if (record) keys = chains.Keys();
  }
  void OutputStep(int step) override {
    if (step == 1 && growth_ended == Clock::time_point{}) growth_ended = Clock::now();
    if (record) phases.emplace_back(kMaxChainLength + step, std::string(kOutputStageText));
  }

  bool record = false;
  Clock::time_point growth_started;
  Clock::time_point growth_ended;
  std::vector<std::pair<int, std::string>> phases;
  std::vector<std::string> tango_lines;
  std::vector<std::string> keys;
};

// The engine's storage budget here, well below the machine's, so that a
// list chosen too large fails cleanly rather than crowding the machine.
constexpr std::size_t kEngineBudget = std::size_t{3} << 30;

EngineRun RunEngine(const WordList& list, double min_total_seconds) {
  EngineRun run;
  double total = 0;
  // Read once, outside the timed runs.
  const std::size_t engine_budget = std::min(MemoryBudgetFromEnvironment(), kEngineBudget);
  for (int repeat = 0; repeat < 3 || total < min_total_seconds; ++repeat) {
    TimingView view;
    view.record = repeat == 0;
    NeverStop poll;
    const Clock::time_point start = Clock::now();
    GrowthOptions growth_options;
    growth_options.memory_budget_bytes = engine_budget;
    SearchRunResult result = RunEngineSearch(list.items, list.rules, start, view, poll, growth_options);
    // Every line rendered once, as writing the result file does.
    std::size_t bytes = 0;
    result.result_lines.ForEachLine([&bytes](std::string_view line) {
      bytes += line.size();
      return true;
    });
    const double seconds = Seconds(Clock::now() - start);
    run.line_bytes = bytes;
    const double growth = Seconds(view.growth_ended - view.growth_started);
    total += seconds;
    if (repeat == 0) {
      run.seconds = seconds;
      run.growth_seconds = growth;
      run.lines = testing::AllLines(result.result_lines);
      run.result = std::move(result);
      run.keys = std::move(view.keys);
      run.phases = std::move(view.phases);
      run.tango_lines = std::move(view.tango_lines);
    } else {
      run.seconds = std::min(run.seconds, seconds);
      run.growth_seconds = std::min(run.growth_seconds, growth);
    }
  }
  return run;
}

// ---------------------------------------------------------------- report

// The combinations the literal search examines: n*n in phase 2, then the
// previous list's size times the pair list's size in every later phase run.
std::uint64_t LiteralCombinations(std::size_t n, const std::vector<std::uint64_t>& per_length, int last_phase) {
  std::uint64_t total = static_cast<std::uint64_t>(n) * n;
  for (int k = 3; k <= last_phase; ++k) total += per_length[static_cast<std::size_t>(k - 1)] * per_length[2];
  return total;
}

struct Options {
  bool quick = false;
  bool literal = true;
  std::uint64_t literal_cap = 8'000'000'000;  // examined combinations
};

bool ReportList(const WordList& list, const Options& options) {
  const EngineRun engine = RunEngine(list, options.quick ? 0.05 : 0.3);
  const SearchRunResult& result = engine.result;

  // Chains per length, from the phase labels (phase k counts the chains of
  // k-1 words) and, after phase 24, the keys handed over.
  std::vector<std::uint64_t> per_length(kMaxChainLength + 1, 0);
  int last_phase = 2;
  for (const auto& [gauge, label] : engine.phases) {
    if (gauge >= 3 && gauge <= kMaxChainLength) {
      per_length[static_cast<std::size_t>(gauge - 1)] = std::strtoull(label.c_str() + 8, nullptr, 10);
      last_phase = gauge;
    }
  }
  if (result.ending == GrowthEnding::kFullLength) per_length[kMaxChainLength] = engine.keys.size();

  bool identical = true;
  std::string checks;

  // The literal search, where it can finish under the cap.
  std::string literal_time = "-";
  std::string literal_ratio = "-";
  const std::uint64_t literal_combinations = LiteralCombinations(list.items.size(), per_length, last_phase);
  if (!options.literal) {
    literal_time = "skipped";
  } else if (literal_combinations <= options.literal_cap) {
    literal::Options literal_options;
    literal_options.fold = list.rules.fold;
    literal_options.katakana = list.rules.katakana;
    literal_options.long_vowel = list.rules.long_vowel;
    literal_options.skip_n = list.rules.skip_n;
    literal_options.max_combinations = options.literal_cap;
    const Clock::time_point start = Clock::now();
    const literal::Trace trace = literal::LiteralSearch(list.items, literal_options);
    const double seconds = Seconds(Clock::now() - start);
    literal_time = Time(seconds);
    literal_ratio = Ratio(seconds / engine.seconds);
    const bool same = trace.ending != literal::Ending::kGaveUp && trace.keys == engine.keys &&
                      trace.result_lines == engine.lines && trace.phases == engine.phases &&
                      trace.tango_lines == engine.tango_lines && trace.longest_length == result.longest_length &&
                      trace.show_in_memo == result.fewer_than_memo_limit;
    identical = identical && same;
    checks += same ? "literal " : "LITERAL ";
  } else {
    literal_time = "> cap";
  }

  // The depth-first yardstick.
  const WordTable table(list.items, list.rules);
  DepthFirst depth_first(table);
  double dfs_seconds = 0;
  double total = 0;
  for (int repeat = 0; repeat < 3 || total < (options.quick ? 0.05 : 0.3); ++repeat) {
    DepthFirst run(table);
    const Clock::time_point start = Clock::now();
    run.Run();
    const double seconds = Seconds(Clock::now() - start);
    total += seconds;
    dfs_seconds = repeat == 0 ? seconds : std::min(dfs_seconds, seconds);
    if (repeat == 0) depth_first = std::move(run);
  }
  bool dfs_same = depth_first.deepest() == result.longest_length && depth_first.count() == engine.keys.size();
  for (std::size_t i = 0; dfs_same && i < engine.keys.size(); ++i) {
    dfs_same = depth_first.Key(i, table.slot_width()) == engine.keys[i];
  }
  identical = identical && dfs_same;
  checks += dfs_same ? "dfs" : "DFS";

  const double bytes_per_chain = result.stored_chains == 0 ? 0
                                                           : static_cast<double>(result.peak_storage_bytes) /
                                                                 static_cast<double>(result.stored_chains);
  std::printf("%-24s %5zu %5s %4s %3d %8s %10s %10s %10s %9s %10s %8s %6.2f  %s\n", list.name.c_str(),
              list.items.size(), list.density.c_str(), RulesColumn(list.rules), result.longest_length,
              Count(engine.keys.size()).c_str(), Count(result.stored_chains).c_str(), Time(engine.seconds).c_str(),
              literal_time.c_str(), literal_ratio.c_str(), Time(dfs_seconds).c_str(),
              Ratio(dfs_seconds / engine.growth_seconds).c_str(), bytes_per_chain,
              identical ? "identical" : "DIFFERENT");
  std::string counts = "    chains per length 2..:";
  for (int k = 2; k <= last_phase; ++k) {
    counts += " " + Count(per_length[static_cast<std::size_t>(k)]);
  }
  std::printf("%s   (checked: %s; growth %s; literal combinations %s)\n", counts.c_str(), checks.c_str(),
              Time(engine.growth_seconds).c_str(), Count(literal_combinations).c_str());
  std::fflush(stdout);
  return identical;
}

constexpr char kUsage[] =
    "usage: kototsuna-bench [--quick] [--no-literal] [--literal-cap COMBINATIONS]\n"
    "                       [--only lists|targets|conditions] [--pairs N] [--cap SECONDS]\n"
    "                       [--tool-timeout SECONDS]\n";

// The comparison table over the seeded lists; false when any keys differed.
bool RunListRows(const Options& options) {
  // Units per list size pick the link density: a word has about n/units
  // successors. The seeds are fixed, so every run measures the same lists.
  std::vector<WordList> lists;
  lists.push_back(HiraganaList(100, false));
  lists.push_back(HiraganaList(80, true));
  lists.push_back(RandomList(30, 12, 1));
  lists.push_back(RandomList(60, 39, 1));
  lists.push_back(RandomList(100, 70, 2));
  lists.push_back(RandomList(300, 225, 1));
  lists.push_back(RandomList(1000, 800, 1));
  lists.push_back(RandomList(9999, 12000, 1));
  if (!options.quick) {
    lists.push_back(RandomList(9999, 11000, 1));
    lists.push_back(RandomList(100, 55, 3));  // more than a million chains of 24 words
    lists.push_back(RandomList(1000, 700, 2));
    lists.push_back(RandomList(9999, 9000, 2));
  }
  // Real katakana and ー under the end rules, against the literal search.
  const EndRules word_rules{.katakana = true, .long_vowel = true, .skip_n = true};
  for (const auto& [source, size] : {std::pair<std::string, std::size_t>{"--katakana", 120}, {"--station", 120}}) {
    if (std::optional<WordList> list = DictionaryList(source, size, 1, word_rules)) {
      lists.push_back(std::move(*list));
    } else {
      std::printf("(%s: no list; are skkdic and skkdic-extra installed?)\n", source.c_str());
    }
  }

  std::printf("%-24s %5s %5s %4s %3s %8s %10s %10s %10s %9s %10s %8s %6s  %s\n", "list", "n", "dens", "fold", "max",
              "longest", "stored", "engine", "literal", "lit/eng", "dfs", "dfs/grow", "B/stored", "keys");
  bool all_identical = true;
  for (const WordList& list : lists) all_identical = ReportList(list, options) && all_identical;
  return all_identical;
}

// Fixes the C library's allocation thresholds. Left to move with what the
// process freed before, they decide by chance whether a large block (the
// enumeration's 8 MB of deepest chains on the dense list) is fresh memory
// in a given run, which can cost that run more than half its time. Fixed,
// blocks up to 32 MB come from the heap, which is kept: neither side pays
// for fresh memory in a repeated run.
void FixAllocationThresholds() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

int Main(int argc, char** argv) {
  FixAllocationThresholds();
  Options options;
  TargetOptions targets;
  targets.search_tool = KOTOTSUNA_SEARCH_TOOL;
  targets.make_word_list = KOTOTSUNA_MAKE_WORD_LIST;
  targets.dictionary = "/usr/share/skk/SKK-JISYO.L";
  bool lists = true;
  bool target_rows = true;
  bool condition_rows = true;
  bool pairs_given = false;
  bool cap_given = false;
  bool timeout_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--quick") {
      options.quick = true;
    } else if (arg == "--no-literal") {
      options.literal = false;
    } else if (arg == "--literal-cap" && has_value) {
      options.literal_cap = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--only" && has_value &&
               (std::string_view(argv[i + 1]) == "lists" || std::string_view(argv[i + 1]) == "targets" ||
                std::string_view(argv[i + 1]) == "conditions")) {
      const std::string_view only = argv[++i];
      lists = only == "lists";
      target_rows = only == "targets";
      condition_rows = only == "conditions";
    } else if (arg == "--pairs" && has_value && std::atoi(argv[i + 1]) > 0) {
      targets.pairs = std::atoi(argv[++i]);
      pairs_given = true;
    } else if (arg == "--cap" && has_value && std::atof(argv[i + 1]) > 0) {
      targets.cap_seconds = std::atof(argv[++i]);
      cap_given = true;
    } else if (arg == "--tool-timeout" && has_value && std::atof(argv[i + 1]) > 0) {
      targets.tool_timeout_seconds = std::atof(argv[++i]);
      timeout_given = true;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (options.quick) {
    options.literal_cap = std::min<std::uint64_t>(options.literal_cap, 300'000'000);
    targets.quick = true;
    if (!pairs_given) targets.pairs = 3;
    if (!cap_given) targets.cap_seconds = 15;
    if (!timeout_given) targets.tool_timeout_seconds = 20;
  }

  bool all_identical = true;
  if (lists) all_identical = RunListRows(options) && all_identical;
  if (target_rows) all_identical = RunTargetRows(targets) && all_identical;
  if (condition_rows) {
    ConditionRowOptions conditions;
    conditions.search_tool = targets.search_tool;
    if (pairs_given || options.quick) conditions.pairs = targets.pairs;
    all_identical = RunConditionRows(conditions) && all_identical;
  }
  std::printf("%s\n", all_identical ? "all identical" : "SOME DIFFERENT");
  return all_identical ? 0 : 1;
}

}  // namespace
}  // namespace kototsuna::bench

int main(int argc, char** argv) { return kototsuna::bench::Main(argc, argv); }
