// kototsuna-solver-bench: times the unbounded solver on real word lists.
//
// Lists are made at run time by scripts/make-word-list from the SKK
// dictionary (random samples of 1000 and 9999 words, every pure-hiragana
// reading, every katakana loanword among the candidates and every station
// reading), plus generated lists whose first solutions fall apart into
// separate circuits. Each list is solved with and without folding (the
// katakana and station lists also under the three end rules), in
// process and as a whole `kototsuna-search --unbounded` process, the two
// taking turns so that machine load weighs on both alike; medians are
// printed. Then longest chains are counted on small samples (exact) and on
// 1000 words (a lower bound within the time limit), and on generated
// families (disjoint cycles, a star of clusters, long unique chains, every
// two-kana word) against their closed forms.
//
// With --stop-latency, it measures instead how soon a stop is obeyed: on
// generated lists (200,000 words over 3,000 units; a 3,000-word chain of
// distinct units, a 1,500-unit ring and a 2,500-unit ring with shortcuts,
// all counted; a tree of 900 three-unit clusters, cut off in thousands of
// pieces; 250 copies of a small list whose relaxation once cut is
// fractional, so that CBC sets out and branches) and on every SKK reading,
// counted (and, with the listing held to one multiset so that the stop
// lands among the samples of the estimate, on every reading and on a
// 1000-word sample), the stop flag is set from another thread after several delays,
// and the time from setting it to SolveLongestChain returning is printed,
// worst and median, together with the time until the search's thread,
// when it was given up on, had wound down; then how far past a time limit
// the search of the large list ends. The searches run as the window and
// the command line run them, with a place for the threads given up on.
//
//   kototsuna-solver-bench [--repeats R] [--count-seconds S] [--quick]
//   kototsuna-solver-bench --families [--count-seconds S]
//   kototsuna-solver-bench --stop-latency
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "kana/shift_jis.h"
#include "solver/abandoned_solves.h"
#include "solver/longest_chain.h"
#include "support/count_families.h"
#include "support/unit_lists.h"
#include "wordlist/word_list_file.h"

namespace kototsuna::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct ListFile {
  std::string name;
  std::string path;
  bool with_rules = false;  // also solved under the end rules
};

// The ways a list is solved: folded or not, and for lists of katakana and
// final ー also under the three end rules.
std::vector<EndRules> RuleVariants(const ListFile& list) {
  std::vector<EndRules> variants{EndRules{}, EndRules{.fold = true}};
  if (list.with_rules) {
    variants.push_back(EndRules{.katakana = true, .long_vowel = true, .skip_n = true});
    variants.push_back(EndRules{.fold = true, .katakana = true, .long_vowel = true, .skip_n = true});
  }
  return variants;
}

// "no", "yes", "rules" or "r+fold", for a column of five.
const char* RulesText(const EndRules& rules) {
  if (rules.AnyWordRule()) return rules.fold ? "r+fold" : "rules";
  return rules.fold ? "yes" : "no";
}

// The command-line options that ask for `rules`.
std::vector<std::string> RuleOptions(const EndRules& rules) {
  std::vector<std::string> options;
  if (rules.fold) options.emplace_back("--fold");
  if (rules.katakana) options.emplace_back("--katakana");
  if (rules.long_vowel) options.emplace_back("--long-vowel");
  if (rules.skip_n) options.emplace_back("--skip-n");
  return options;
}

bool MakeWordList(const std::string& selection, const std::string& path) {
  const std::string command = std::string(KOTOTSUNA_MAKE_WORD_LIST) + " " + selection + " -o " + path + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// Dense clusters of three kana each (every word between two of them)
// joined by one-way bridge words into a tree: from a cluster into each of
// its `branching` children, `depth` levels deep. Balance alone takes every
// cluster at once; a chain can only follow one path from the root down, and
// each round of cuts rules out only the pieces it has seen, so the solver
// needs several rounds. Depth 1 is a hub with spokes. Every kana is plain,
// so folding leaves the clusters apart.
std::vector<std::string> ClusterTree(int branching, int depth) {
  static const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し",
                                      "す", "せ", "そ", "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね",
                                      "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み", "む", "め", "も", "や",
                                      "ゆ", "よ", "ら", "り", "る", "れ", "ろ", "わ", "を", "ん"};
  constexpr int kKanaCount = sizeof kKana / sizeof kKana[0];
  std::vector<std::string> words;
  int clusters = 0;
  auto cluster = [&]() {
    const int first = 3 * clusters++;
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        if (a != b) words.push_back(Utf8ToShiftJis(std::string(kKana[first + a]) + "ー" + kKana[first + b]));
      }
    }
    return first;
  };
  std::vector<int> level{cluster()};
  for (int d = 0; d < depth; ++d) {
    std::vector<int> next;
    for (const int parent : level) {
      for (int k = 0; k < branching && 3 * (clusters + 1) <= kKanaCount; ++k) {
        const int child = cluster();
        words.push_back(Utf8ToShiftJis(std::string(kKana[parent + k % 3]) + "ゐ" + kKana[child]));
        next.push_back(child);
      }
    }
    level = std::move(next);
  }
  return words;
}

bool WriteList(const std::vector<std::string>& words, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& word : words) out << word << "\r\n";
  return static_cast<bool>(out);
}

// Wall time of one whole kototsuna-search --unbounded process, its output
// thrown away; negative when it did not end with status 0.
double ProcessSeconds(const std::string& path, const EndRules& rules) {
  std::fflush(stdout);  // or the child would write the buffer out again
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<std::string> args{KOTOTSUNA_SEARCH_TOOL, "--unbounded", "--keys"};
    for (const std::string& option : RuleOptions(rules)) args.push_back(option);
    args.push_back(path);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = Seconds(Clock::now() - start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

const char* OutcomeName(SolverOutcome outcome) {
  switch (outcome) {
    case SolverOutcome::kProven:
      return "proven";
    case SolverOutcome::kStopped:
      return "stopped";
    case SolverOutcome::kTimeLimit:
      return "time limit";
    case SolverOutcome::kMemoryBudget:
      return "memory";
  }
  return "?";
}

void TimeSolves(const std::vector<ListFile>& lists, int repeats) {
  std::printf(
      "\n== Longest chain (in process = read list + solve; process = whole kototsuna-search run), median of %d\n",
      repeats);
  std::printf("%-22s %7s %6s %8s %8s %-7s %6s %6s %11s %11s\n", "list", "words", "fold", "length", "bound", "outcome",
              "rounds", "solves", "in-proc ms", "process ms");
  for (const ListFile& list : lists) {
    for (const EndRules& rules : RuleVariants(list)) {
      std::vector<double> in_process;
      std::vector<double> process;
      SolverResult result;
      std::size_t words = 0;
      for (int r = 0; r < repeats; ++r) {
        const Clock::time_point start = Clock::now();
        const auto items = ReadWordListFile(list.path);
        if (!items) {
          std::printf("%-22s cannot read %s\n", list.name.c_str(), list.path.c_str());
          return;
        }
        SolverOptions options;
        options.rules = rules;
        result = SolveLongestChain(*items, options);
        in_process.push_back(Seconds(Clock::now() - start));
        words = items->size();
        process.push_back(ProcessSeconds(list.path, rules));
      }
      std::printf("%-22s %7zu %6s %8d %8d %-7s %6d %6d %11.1f %11.1f\n", list.name.c_str(), words, RulesText(rules),
                  result.length, result.upper_bound, OutcomeName(result.outcome), result.rounds, result.solves,
                  Median(in_process) * 1e3, Median(process) * 1e3);
      std::fflush(stdout);
    }
  }
}

// "2.1e175": two significant digits of a count's decimal digits, cut.
std::string Scientific(const std::string& digits) {
  if (digits.size() < 4) return digits;
  return digits.substr(0, 1) + "." + digits.substr(1, 1) + "e" + std::to_string(digits.size() - 1);
}

std::string FactorFigure(double factor) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", factor);
  return text;
}

// a / b for counts of any size, as a double (ratios of estimates are
// moderate even where the counts are not).
double Ratio(const mpz_class& a, const mpz_class& b) {
  const mpf_class ratio = mpf_class(a, 128) / mpf_class(b, 128);
  return ratio.get_d();
}

// max(a / b, b / a).
double Apart(const mpz_class& a, const mpz_class& b) { return std::max(Ratio(a, b), Ratio(b, a)); }

void TimeCounts(const std::vector<ListFile>& lists, double seconds) {
  std::printf("\n== Counting every longest chain (time limit %.0f s)\n", seconds);
  std::printf("%-22s %7s %5s %8s %10s %9s  %-28s %s\n", "list", "words", "fold", "length", "multisets", "seconds",
              "count", "estimate (factor, budget)");
  for (const ListFile& list : lists) {
    const auto items = ReadWordListFile(list.path);
    if (!items) continue;
    for (const bool fold : {false, true}) {
      SolverOptions options;
      options.rules.fold = fold;
      options.count = true;
      options.time_limit_seconds = seconds;
      const Clock::time_point start = Clock::now();
      const SolverResult result = SolveLongestChain(*items, options);
      const double took = Seconds(Clock::now() - start);
      std::string count = result.count;
      if (result.count_state == CountState::kLowerBound) count = ">=" + count;
      if (result.count_state == CountState::kNotCounted) count = "(length not proven)";
      if (count.size() > 28) count = count.substr(0, 8) + "... (" + std::to_string(result.count.size()) + " digits)";
      std::string estimate = "-";
      if (!result.estimate.empty()) {
        estimate = Scientific(result.estimate) + " (x" + FactorFigure(result.estimate_factor) + ", budget " +
                   std::to_string(result.estimate_budget) + ", " + std::to_string(result.estimate_samples) +
                   " samples)";
      }
      std::printf("%-22s %7zu %5s %8d %10zu %9.2f  %-28s %s\n", list.name.c_str(), items->size(), fold ? "yes" : "no",
                  result.length, result.multisets, took, count.c_str(), estimate.c_str());
      std::fflush(stdout);
    }
  }
}

// Counts on generated families whose count is known in closed form, each
// checked against it.
void TimeFamilyCounts(double seconds) {
  std::printf("\n== Counting generated families (time limit %.0f s), against their closed forms\n", seconds);
  std::printf("%-28s %7s %8s %10s %9s %-6s  %s\n", "list", "words", "length", "multisets", "seconds", "form", "count");
  const std::vector<std::pair<std::string, testing::KnownCount>> families{
      {"20 disjoint 10-cycles", testing::DisjointCycles(20, 10)},
      {"100 disjoint 10-cycles", testing::DisjointCycles(100, 10)},
      {"star of 100 clusters 2-5", testing::StarOfClusters(testing::MixedClusterSizes(100))},
      {"unique chain of 1500", testing::LongUnitChain(1500)},
      {"unique chain of 5000", testing::LongUnitChain(5000)},
      {"all two-kana words over 44", testing::AllTwoKanaWords(44)},
  };
  for (const auto& [name, known] : families) {
    SolverOptions options;
    options.count = true;
    options.time_limit_seconds = seconds;
    const Clock::time_point start = Clock::now();
    const SolverResult result = SolveLongestChain(known.items, options);
    const double took = Seconds(Clock::now() - start);
    const bool exact = result.count_state == CountState::kExact;
    const char* form = !exact                                                                   ? "-"
                       : result.count == known.count.get_str() && result.length == known.length ? "ok"
                                                                                                : "WRONG";
    std::string count = result.count;
    if (result.count_state == CountState::kLowerBound) count = ">=" + count;
    if (count.size() > 40) count = count.substr(0, 16) + "... (" + std::to_string(result.count.size()) + " digits)";
    std::printf("%-28s %7zu %8d %10zu %9.2f %-6s  %s\n", name.c_str(), known.items.size(), result.length,
                result.multisets, took, form, count.c_str());
    std::fflush(stdout);
  }
}

// Estimates of lists too large to count, each under `seeds` seeds of its
// samples with the time limit: the bound, each seed's estimate and stated
// factor, and how far the seeds' estimates lie from their median, against
// the smallest factor stated. Independent seeds agree as the factors say
// when that spread is within it.
void TimeEstimates(const std::vector<ListFile>& lists, double seconds, int seeds) {
  std::printf("\n== Estimates under %d seeds (time limit %.0f s each)\n", seeds, seconds);
  std::printf("%-22s %5s %7s %9s  %-12s %s\n", "list", "fold", "length", "bound", "spread/min", "estimate x factor by seed");
  for (const ListFile& list : lists) {
    const auto items = ReadWordListFile(list.path);
    if (!items) continue;
    for (const bool fold : {false, true}) {
      std::vector<mpz_class> estimates;
      double smallest_factor = std::numeric_limits<double>::infinity();
      std::string by_seed;
      mpz_class bound = 0;
      int length = 0;
      for (int seed = 1; seed <= seeds; ++seed) {
        SolverOptions options;
        options.rules.fold = fold;
        options.count = true;
        options.time_limit_seconds = seconds;
        options.estimate_seed = static_cast<std::uint64_t>(seed);
        const SolverResult result = SolveLongestChain(*items, options);
        length = result.length;
        if (mpz_class(result.count) > bound) bound = mpz_class(result.count);
        if (result.estimate.empty()) {
          by_seed += " -";
          continue;
        }
        estimates.emplace_back(result.estimate);
        smallest_factor = std::min(smallest_factor, result.estimate_factor);
        by_seed += " " + Scientific(result.estimate) + "x" + FactorFigure(result.estimate_factor) + "(b" +
                   std::to_string(result.estimate_budget) + ",k" + std::to_string(result.estimate_samples) + ")";
      }
      std::string spread = "-";
      if (!estimates.empty()) {
        std::vector<mpz_class> sorted = estimates;
        std::sort(sorted.begin(), sorted.end());
        const mpz_class& median = sorted[(sorted.size() - 1) / 2];
        const double apart = std::max(Apart(sorted.front(), median), Apart(sorted.back(), median));
        spread = FactorFigure(apart) + "/" + FactorFigure(smallest_factor) + (apart <= smallest_factor ? " ok" : " WIDE");
      }
      std::printf("%-22s %5s %7d %9s  %-12s%s\n", list.name.c_str(), fold ? "yes" : "no", length,
                  Scientific(bound.get_str()).c_str(), spread.c_str(), by_seed.c_str());
      std::fflush(stdout);
    }
  }
}

// A folder of this run's own for the lists it makes, removed when the run
// ends, however it ends.
class BenchDirectory {
 public:
  BenchDirectory()
      : path_(std::filesystem::temp_directory_path() / ("kototsuna-solver-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~BenchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchDirectory(const BenchDirectory&) = delete;
  BenchDirectory& operator=(const BenchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An estimate by the samples alone (the listing held to one multiset, no
// time limit, rounds up to `budget`, seeded by `seed`) against the exact
// count: how far off it lay and the factor it stated. Nothing when the
// samples met every node (the count is then exact) or made no estimate.
struct EstimateCheck {
  double off;
  double factor;
  bool Held() const { return off <= factor; }
};
std::optional<EstimateCheck> CheckEstimate(const std::vector<std::string>& items, SolverOptions options, long budget,
                                           std::uint64_t seed, const std::string& exact_count) {
  options.time_limit_seconds = 0;
  options.max_multisets = 1;
  options.estimate_budget = budget;
  options.estimate_seed = seed;
  const SolverResult result = SolveLongestChain(items, options);
  if (result.count_state == CountState::kExact || result.estimate.empty()) return std::nullopt;
  return EstimateCheck{Apart(mpz_class(result.estimate), mpz_class(exact_count)), result.estimate_factor};
}

// Estimates where the count is known: each list counted exactly first,
// then with the listing held to one multiset, so that the samples alone
// estimate (budget `budget`, no time limit), under `seeds` seeds: how far
// each estimate lies from the exact count, against the factor it states.
void CheckEstimates(const std::vector<std::pair<std::string, std::vector<std::string>>>& lists, long budget,
                    int seeds) {
  std::printf("\n== Estimates against exact counts (samples alone, budget %ld, %d seeds)\n", budget, seeds);
  std::printf("%-28s %5s %9s %9s  %-9s %-9s %s\n", "list", "fold", "exact", "seconds", "worst off", "its factor",
              "held");
  int held = 0;
  int checked = 0;
  for (const auto& [name, items] : lists) {
    for (const bool fold : {false, true}) {
      SolverOptions options;
      options.rules.fold = fold;
      options.count = true;
      options.time_limit_seconds = 60;
      const SolverResult exact = SolveLongestChain(items, options);
      if (exact.count_state != CountState::kExact) continue;
      double worst = 0;
      double worst_factor = 0;
      bool all_held = true;
      double seconds = 0;
      for (int seed = 1; seed <= seeds; ++seed) {
        const Clock::time_point start = Clock::now();
        const std::optional<EstimateCheck> check =
            CheckEstimate(items, options, budget, static_cast<std::uint64_t>(seed), exact.count);
        seconds += Seconds(Clock::now() - start);
        if (!check) continue;
        ++checked;
        held += check->Held() ? 1 : 0;
        all_held = all_held && check->Held();
        if (check->off > worst) {
          worst = check->off;
          worst_factor = check->factor;
        }
      }
      std::printf("%-28s %5s %9s %9.2f  %-9s %-9s %s\n", name.c_str(), fold ? "yes" : "no",
                  Scientific(exact.count).c_str(), seconds / seeds, FactorFigure(worst).c_str(),
                  FactorFigure(worst_factor).c_str(), all_held ? "yes" : "NO");
      std::fflush(stdout);
    }
  }
  std::printf("the exact count lay within the stated factor in %d of %d estimates\n", held, checked);
}

// Seeds 101 to 112: the factor's z and floor were chosen on them.
std::vector<int> DefaultCoverageSeeds() {
  std::vector<int> seeds;
  for (int seed = 101; seed <= 112; ++seed) seeds.push_back(seed);
  return seeds;
}

// What the coverage runs found, budget by budget.
struct CoverageTally {
  std::vector<long> budgets{8, 16, 32, 64};
  std::vector<int> held = std::vector<int>(budgets.size(), 0);
  std::vector<int> checked = std::vector<int>(budgets.size(), 0);
  std::vector<double> factors;
  int lists = 0;
  double worst = 1;  // the worst miss, as its distance over its factor
  std::string worst_case = "-";

  // Estimates `items` at every budget and prints the list's row.
  void Add(const std::string& name, const std::vector<std::string>& items, const SolverOptions& options,
           const std::string& exact_count) {
    ++lists;
    std::string row;
    for (std::size_t b = 0; b < budgets.size(); ++b) {
      const std::optional<EstimateCheck> check = CheckEstimate(items, options, budgets[b], 1, exact_count);
      row += " " + std::to_string(budgets[b]) + ": ";
      if (!check) {
        row += "-";
        continue;
      }
      ++checked[b];
      held[b] += check->Held() ? 1 : 0;
      factors.push_back(check->factor);
      if (!check->Held() && check->off / check->factor > worst) {
        worst = check->off / check->factor;
        worst_case = name + " at " + std::to_string(budgets[b]);
      }
      row += FactorFigure(check->off) + "/" + FactorFigure(check->factor) + (check->Held() ? "" : " MISS");
    }
    std::printf("%-31s %9s %s\n", name.c_str(), Scientific(exact_count).c_str(), row.c_str());
    std::fflush(stdout);
  }

  void PrintSummary() {
    int all_held = 0;
    int all_checked = 0;
    for (std::size_t b = 0; b < budgets.size(); ++b) {
      std::printf("budget %ld: the exact count lay within the stated factor in %d of %d estimates\n", budgets[b],
                  held[b], checked[b]);
      all_held += held[b];
      all_checked += checked[b];
    }
    std::sort(factors.begin(), factors.end());
    std::printf("%d lists counted exactly; within the stated factor in %d of %d estimates; median factor %s; "
                "worst miss %s times beyond its factor (%s)\n",
                lists, all_held, all_checked, factors.empty() ? "-" : FactorFigure(factors[factors.size() / 2]).c_str(),
                FactorFigure(worst).c_str(), worst_case.c_str());
  }
};

// How often the stated factor holds where the count is known: samples of
// 200 to 400 words (of `sample_seeds`), plain and folded, counted exactly
// first (within 30 s, else left out), then estimated as the solver does
// without a time limit (rounds up to each budget, the listing held to one
// multiset so that the samples alone estimate). Runs whose samples met
// every node are exact and not counted.
int CheckCoverage(const std::filesystem::path& dir, const std::vector<int>& sample_seeds) {
  CoverageTally tally;
  std::printf("\n== Stated factors against exact counts (samples alone, rounds up to each budget)\n");
  std::printf("%-31s %9s  %s\n", "list", "exact", "budget: off / stated");
  for (const int size : {200, 250, 300, 350, 400}) {
    for (const int seed : sample_seeds) {
      const std::string path = (dir / ("k" + std::to_string(size) + "_" + std::to_string(seed) + ".txt")).string();
      if (!MakeWordList("--sample " + std::to_string(size) + " --seed " + std::to_string(seed), path)) return 1;
      const auto items = ReadWordListFile(path);
      if (!items) continue;
      for (const bool fold : {false, true}) {
        SolverOptions options;
        options.rules.fold = fold;
        options.count = true;
        options.time_limit_seconds = 30;
        const SolverResult exact = SolveLongestChain(*items, options);
        if (exact.count_state != CountState::kExact || exact.count == "0") continue;
        const std::string name =
            "skk " + std::to_string(size) + " (seed " + std::to_string(seed) + ")" + (fold ? " folded" : "");
        tally.Add(name, *items, options, exact.count);
      }
    }
  }
  tally.PrintSummary();
  return 0;
}

struct StopCase {
  std::string name;
  std::vector<std::string> items;
  bool count;
  std::vector<double> delays;  // seconds from the start to the stop
  // Held to one, the listing leaves the rest of the counting to the
  // samples of the estimate, where the stop then lands.
  std::size_t max_multisets = 1000000;
};

struct StopTimes {
  double latency = -1;    // from setting the flag to the return; negative: done before it
  double wind_down = -1;  // from setting the flag to the search's thread ending
};

// One run stopped after `delay`.
StopTimes StopLatency(const StopCase& test, double delay, SolverResult& result) {
  StopTimes times;
  auto abandoned = std::make_unique<AbandonedSolves>();
  std::atomic<bool> stop{false};
  std::atomic<bool> returned{false};
  Clock::time_point stopped_at;
  std::thread stopper([&] {
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
    while (!returned.load() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (returned.load()) return;
    stopped_at = Clock::now();
    stop = true;
  });
  SolverOptions options;
  options.count = test.count;
  options.max_multisets = test.max_multisets;
  options.estimate_budget = 1L << 20;
  options.stop = &stop;
  options.abandoned = abandoned.get();
  result = SolveLongestChain(test.items, options);
  const Clock::time_point end = Clock::now();
  returned = true;
  stopper.join();
  abandoned.reset();
  const Clock::time_point wound_down = Clock::now();
  if (stop.load()) {
    times.latency = Seconds(end - stopped_at);
    times.wind_down = Seconds(wound_down - stopped_at);
  }
  return times;
}

int StopLatencies() {
  std::vector<StopCase> cases;
  cases.push_back({"200000 words, 3000 units",
                   testing::RandomUnitWords(200000, 3000, 1),
                   false,
                   {0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5, 1, 3, 6}});
  cases.push_back({"chain of 3000, count", testing::UnitChain(3000), true, {0.001, 0.003, 0.006, 0.01}});
  cases.push_back({"cluster tree 30^2",
                   testing::UnitClusterTree(30, 2),
                   false,
                   {0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 1, 1.2}});
  cases.push_back(
      {"fractional x250 (CBC)", testing::FractionalCopies(250), false, {0.2, 0.4, 0.8, 1.2, 1.6, 2, 2.4, 2.8, 3.2, 4}});
  cases.push_back({"ring of 1500, count", testing::UnitRing(1500), true, {0.05, 0.1, 0.2, 0.5, 1, 1.5, 2}});
  cases.push_back(
      {"ring+shortcuts 2500, count", testing::UnitRingWithShortcuts(2500, 3), true, {0.1, 0.3, 1, 2, 4, 8, 16}});
  const std::string every_reading = (std::filesystem::temp_directory_path() / "kototsuna-stop-every.txt").string();
  if (MakeWordList("--all", every_reading)) {
    if (const auto items = ReadWordListFile(every_reading)) {
      cases.push_back({"every SKK reading, count", *items, true, {0.01, 0.02, 0.04, 0.06, 0.1, 0.5, 1, 2, 5}});
      cases.push_back({"every SKK reading, sampled", *items, true, {1, 2, 4, 8, 12}, 1});
    }
    std::filesystem::remove(every_reading);
  }
  const std::string sample = (std::filesystem::temp_directory_path() / "kototsuna-stop-1000.txt").string();
  if (MakeWordList("--sample 1000 --seed 1", sample)) {
    if (const auto items = ReadWordListFile(sample)) {
      cases.push_back({"1000 words, sampled", *items, true, {0.1, 0.3, 0.5, 1, 2, 4, 8}, 1});
    }
    std::filesystem::remove(sample);
  }
  std::printf("== Stop latency: from setting the stop flag to SolveLongestChain returning\n");
  std::printf("%-26s %8s %10s %9s %-8s %7s %9s  %s\n", "list", "delay s", "latency ms", "wound ms", "outcome", "length",
              "multisets", "count");
  for (const StopCase& test : cases) {
    std::vector<double> latencies;
    std::vector<double> wind_downs;
    for (const double delay : test.delays) {
      SolverResult result;
      const StopTimes times = StopLatency(test, delay, result);
      const double latency = times.latency;
      std::string count = result.count_state == CountState::kNotCounted ? "-" : result.count;
      if (result.count_state == CountState::kLowerBound) count = ">=" + count;
      if (count.size() > 20) count = count.substr(0, 12) + "... (" + std::to_string(result.count.size()) + " digits)";
      if (latency < 0) {
        std::printf("%-26s %8.2f %10s %9s %-8s %7d %9zu  %s\n", test.name.c_str(), delay, "(done)", "",
                    OutcomeName(result.outcome), result.length, result.multisets, count.c_str());
      } else {
        latencies.push_back(latency);
        wind_downs.push_back(times.wind_down);
        std::printf("%-26s %8.2f %10.1f %9.1f %-8s %7d %9zu  %s\n", test.name.c_str(), delay, latency * 1e3,
                    times.wind_down * 1e3, OutcomeName(result.outcome), result.length, result.multisets, count.c_str());
      }
      std::fflush(stdout);
    }
    if (!latencies.empty()) {
      std::printf("%-26s worst %.1f ms, median %.1f ms over %zu stops; wound down: worst %.1f ms\n", test.name.c_str(),
                  *std::max_element(latencies.begin(), latencies.end()) * 1e3, Median(latencies) * 1e3,
                  latencies.size(), *std::max_element(wind_downs.begin(), wind_downs.end()) * 1e3);
    }
  }

  std::printf("\n== Time limit: how far past the limit the search of 200000 words returns\n");
  const std::vector<std::string> large = cases[0].items;
  std::vector<double> overshoots;
  for (const double limit : {1.0, 5.0, 12.0, 20.0}) {
    AbandonedSolves abandoned;
    SolverOptions options;
    options.time_limit_seconds = limit;
    options.abandoned = &abandoned;
    const Clock::time_point start = Clock::now();
    const SolverResult result = SolveLongestChain(large, options);
    const double over = Seconds(Clock::now() - start) - limit;
    overshoots.push_back(over);
    std::printf("limit %5.1f s: returned %+.1f ms past it, %s, length %d\n", limit, over * 1e3,
                OutcomeName(result.outcome), result.length);
    std::fflush(stdout);
  }
  std::printf("worst %+.1f ms, median %+.1f ms\n", *std::max_element(overshoots.begin(), overshoots.end()) * 1e3,
              Median(overshoots) * 1e3);
  return 0;
}

// The lists the estimates are measured on, made in `dir`: samples of 1000
// words (by default seeds 1 to 4, tuned on, and 11 and 12, not), and with
// `all_readings` every reading too; or, with `small`, the samples of 120,
// 160 and 200 words of seeds 1 to 3 whose counts are known.
std::vector<ListFile> EstimateLists(const std::filesystem::path& dir, bool small, bool all_readings,
                                    const std::vector<int>& sample_seeds) {
  std::vector<std::pair<std::string, std::string>> selections;
  if (small) {
    for (const int size : {120, 160, 200}) {
      for (const int seed : {1, 2, 3}) {
        selections.emplace_back("skk " + std::to_string(size) + " (seed " + std::to_string(seed) + ")",
                                "--sample " + std::to_string(size) + " --seed " + std::to_string(seed));
      }
    }
  } else {
    for (const int seed : sample_seeds) {
      selections.emplace_back("skk 1000 (seed " + std::to_string(seed) + ")",
                              "--sample 1000 --seed " + std::to_string(seed));
    }
    if (all_readings) selections.emplace_back("skk all", "--all");
  }
  std::vector<ListFile> lists;
  for (const auto& [name, selection] : selections) {
    const std::string path = (dir / ("e" + std::to_string(lists.size()) + ".txt")).string();
    if (!MakeWordList(selection, path)) return {};
    lists.push_back({name, path});
  }
  return lists;
}

// --estimates and --check-estimates: the estimator's measurements alone.
int RunEstimates(bool check, double seconds, int seeds, long budget, bool all_readings,
                 const std::vector<int>& sample_seeds) {
  const BenchDirectory folder;
  const std::filesystem::path& dir = folder.path();
  const std::vector<ListFile> lists = EstimateLists(dir, check, all_readings, sample_seeds);
  if (lists.empty()) {
    std::fprintf(stderr, "kototsuna-solver-bench: %s failed (is skkdic installed?)\n", KOTOTSUNA_MAKE_WORD_LIST);
    return 1;
  }
  if (check) {
    std::vector<std::pair<std::string, std::vector<std::string>>> known;
    for (const ListFile& list : lists) {
      if (const auto items = ReadWordListFile(list.path)) known.emplace_back(list.name, *items);
    }
    known.emplace_back("star of 12 clusters 2-5", testing::StarOfClusters(testing::MixedClusterSizes(12)).items);
    known.emplace_back("star of 100 clusters 2-5", testing::StarOfClusters(testing::MixedClusterSizes(100)).items);
    CheckEstimates(known, budget, seeds);
  } else {
    TimeEstimates(lists, seconds, seeds);
  }
  return 0;
}

// The flag of `flags` that `arg` names; null when none does.
bool* FlagNamed(const std::vector<std::pair<const char*, bool*>>& flags, const char* arg) {
  for (const auto& [name, flag] : flags) {
    if (std::strcmp(arg, name) == 0) return flag;
  }
  return nullptr;
}

int Run(int argc, char** argv) {
  int repeats = 5;
  double count_seconds = 10;
  bool quick = false;
  bool families_only = false;
  bool estimates = false;
  bool check_estimates = false;
  bool coverage = false;
  bool all_readings = false;
  int seeds = 5;
  long budget = 64;
  std::vector<int> sample_seeds{1, 2, 3, 4, 11, 12};
  bool samples_given = false;
  const std::vector<std::pair<const char*, bool*>> flags{
      {"--quick", &quick},       {"--families", &families_only},          {"--estimates", &estimates},
      {"--coverage", &coverage}, {"--check-estimates", &check_estimates}, {"--all-readings", &all_readings}};
  if (argc == 2 && std::strcmp(argv[1], "--stop-latency") == 0) return StopLatencies();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--count-seconds") == 0 && i + 1 < argc) {
      count_seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) {
      seeds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc) {
      budget = std::max(1L, std::atol(argv[++i]));
    } else if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) {
      // Comma-separated seeds of the samples.
      samples_given = true;
      sample_seeds.clear();
      for (const char* at = argv[++i]; *at != '\0';) {
        char* end = nullptr;
        sample_seeds.push_back(static_cast<int>(std::strtol(at, &end, 10)));
        at = *end == ',' ? end + 1 : end;
        if (end == at && *at != '\0') return 2;
      }
    } else if (bool* flag = FlagNamed(flags, argv[i])) {
      *flag = true;
    } else {
      std::fputs(
          "usage: kototsuna-solver-bench [--repeats R] [--count-seconds S] [--quick]\n"
          "       kototsuna-solver-bench --families [--count-seconds S]\n"
          "       kototsuna-solver-bench --estimates [--count-seconds S] [--seeds N] [--samples S1,S2,...]\n"
          "                              [--all-readings]\n"
          "       kototsuna-solver-bench --check-estimates [--budget B] [--seeds N]\n"
          "       kototsuna-solver-bench --coverage [--samples S1,S2,...]\n"
          "       kototsuna-solver-bench --stop-latency\n",
          stderr);
      return 2;
    }
  }
  if (coverage) {
    const BenchDirectory folder;
    return CheckCoverage(folder.path(), samples_given ? sample_seeds : DefaultCoverageSeeds());
  }
  if (estimates || check_estimates) return RunEstimates(check_estimates, count_seconds, seeds, budget, all_readings, sample_seeds);
  if (families_only) {
    TimeFamilyCounts(count_seconds);
    return 0;
  }
  if (quick) repeats = std::min(repeats, 3);
  const BenchDirectory folder;
  const std::filesystem::path& dir = folder.path();

  std::vector<ListFile> solve_lists;
  for (const auto& [name, selection] :
       std::vector<std::pair<std::string, std::string>>{{"skk 1000 (seed 1)", "--sample 1000 --seed 1"},
                                                        {"skk 1000 (seed 2)", "--sample 1000 --seed 2"},
                                                        {"skk 9999 (seed 1)", "--sample 9999 --seed 1"},
                                                        {"skk 9999 (seed 2)", "--sample 9999 --seed 2"},
                                                        {"skk all", "--all"},
                                                        {"katakana all", "--katakana --all"},
                                                        {"station all", "--station --all"}}) {
    const std::string path = (dir / (std::to_string(solve_lists.size()) + ".txt")).string();
    if (!MakeWordList(selection, path)) {
      std::fprintf(stderr, "kototsuna-solver-bench: %s failed (are skkdic and skkdic-extra installed?)\n",
                   KOTOTSUNA_MAKE_WORD_LIST);
      return 1;
    }
    const bool with_rules =
        selection.find("--katakana") != std::string::npos || selection.find("--station") != std::string::npos;
    solve_lists.push_back({name, path, with_rules});
  }
  for (const auto& [branching, depth] : std::vector<std::pair<int, int>>{{8, 1}, {2, 3}, {3, 2}}) {
    const std::string name = "clusters " + std::to_string(branching) + "^" + std::to_string(depth);
    const std::string path = (dir / (name + ".txt")).string();
    WriteList(ClusterTree(branching, depth), path);
    solve_lists.push_back({name, path});
  }
  TimeSolves(solve_lists, repeats);

  std::vector<ListFile> count_lists;
  for (const int size : {120, 160, 200}) {
    for (const int seed : quick ? std::vector<int>{1} : std::vector<int>{1, 2, 3}) {
      const std::string path = (dir / ("c" + std::to_string(size) + "_" + std::to_string(seed) + ".txt")).string();
      if (!MakeWordList("--sample " + std::to_string(size) + " --seed " + std::to_string(seed), path)) return 1;
      count_lists.push_back({"skk " + std::to_string(size) + " (seed " + std::to_string(seed) + ")", path});
    }
  }
  count_lists.push_back(solve_lists[0]);
  TimeCounts(count_lists, count_seconds);
  TimeFamilyCounts(count_seconds);
  return 0;
}

}  // namespace
}  // namespace kototsuna::bench

int main(int argc, char** argv) { return kototsuna::bench::Run(argc, argv); }
