// kototsuna-search: runs the chain search on a word list file from the
// command line, with the same engine and texts as the window.
//
//   kototsuna-search [RULES] [CONDITIONS] [--keys] [--memory-budget SIZE] [--force] FILE
//   kototsuna-search [RULES] --forecast FILE
//     (the forecast's figures per length as a table, without searching)
//   kototsuna-search --unbounded [RULES] [CONDITIONS] [--count] [--time-limit SECONDS] [--keys]
//                    [--memory-budget SIZE] FILE
//     (the unbounded solver; see unbounded_command.h)
//
// Standard output: the result lines as a result file holds them (Shift-JIS,
// CR LF after each), or with --keys the chain keys, one per line (LF).
// Standard error (UTF-8): every phase label text in order, with the
// forecast's line after PHASE1, then the outcome text as the last line. A
// search whose forecast needs 100 times its memory budget or more is not
// started without --force; the forecast is then the last line. Under
// conditions that no chain meets, the outcome says so and the exit status
// is 1, as the unbounded search's is. Ctrl-C
// stops the search as the stop button does, and stops the writing of the
// results too.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/chain_lines.h"
#include "engine/huge_page_heap.h"
#include "engine/memory_budget.h"
#include "engine/resident_memory.h"
#include "engine/search_run.h"
#include "engine/stop_poll.h"
#include "engine/search_forecast.h"
#include "engine/word_classes.h"
#include "engine/word_table.h"
#include "kana/text_encoding.h"
#include "texts/failure_texts.h"
#include "texts/forecast_texts.h"
#include "texts/search_texts.h"
#include "condition_args.h"
#include "unbounded_command.h"
#include "unreadable_reason.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 130;  // what a shell reports for an interrupt

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

// Reads the interrupt flag; checking every 65536 combinations keeps the
// flag read out of the search's way and still stops within microseconds.
class InterruptPoll final : public StopPoll {
 public:
  InterruptPoll() : StopPoll(1u << 16) {}

 protected:
  bool Check() override { return g_interrupted != 0; }
};

void Note(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Shows the run on the standard streams, with the window's label texts.
class StreamView final : public SearchObserver {
 public:
  explicit StreamView(bool force) : force_(force) {}

  void PhaseStarted(int phase, const WideCount& count) override { ShowLabel(PhaseStartedText(phase, count)); }
  // Refused, the reason comes first so that the forecast is the last line.
  void ForecastMade(const SearchForecast& forecast) override {
    if (FarBeyondBudget(forecast) && !force_) Note("kototsuna-search: " + ForecastRefusalText(forecast));
    Note(ForecastText(forecast));
  }
  bool ProceedDespiteForecast(const SearchForecast&) override { return force_; }
  void OutputStep(int) override { ShowLabel(std::string(kOutputStageText)); }
  void Finished(const SearchOutcome& outcome) override { outcome_ = OutcomeText(outcome); }

  // The outcome is the last line, after the results are written.
  const std::string& outcome() const { return outcome_; }

 private:
  // Both output steps have the same label; the window shows no change.
  void ShowLabel(const std::string& label) {
    if (label == last_label_) return;
    last_label_ = label;
    Note(label);
  }

  bool force_;
  std::string last_label_;
  std::string outcome_;
};

// Gathers output into blocks of a megabyte; between blocks an interrupt
// ends the writing.
class BlockWriter {
 public:
  BlockWriter() { block_.reserve(kBlockBytes + 4096); }

  // False once writing failed or was interrupted.
  bool Put(std::string_view text, std::string_view end) {
    block_ += text;
    block_ += end;
    return block_.size() < kBlockBytes || Flush();
  }
  bool Flush() {
    if (block_.empty()) return true;
    if (g_interrupted != 0) {
      interrupted_ = true;
      return false;
    }
    if (std::fwrite(block_.data(), 1, block_.size(), stdout) != block_.size()) return false;
    block_.clear();
    return true;
  }
  bool interrupted() const { return interrupted_; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  std::string block_;
  bool interrupted_ = false;
};

// A figure of the forecast's table: whole when counted and small enough
// to be exact, else three significant digits.
std::string TableFigure(double value, bool counted) {
  char text[32];
  std::snprintf(text, sizeof text, counted && value < 1e15 ? "%.0f" : "%.3g", value);
  return text;
}

// The forecast's figures on standard output: per length the chains
// expected and their range, then the memory and the time; the forecast's
// line on standard error, as a search shows it.
void PrintForecastTable(const SearchForecast& forecast) {
  std::printf("%-8s %18s %18s %18s  %s\n", "length", "chains", "low", "high", "figure");
  for (int k = 1; k <= forecast.reach; ++k) {
    const std::size_t at = static_cast<std::size_t>(k);
    const bool counted = forecast.exact || k <= std::max(forecast.counted_length, 1);
    const double low = counted ? forecast.word_chains[at] : forecast.word_chains_low[at];
    const double high = counted ? forecast.word_chains[at] : forecast.word_chains_high[at];
    std::printf("%-8d %18s %18s %18s  %s\n", k, TableFigure(forecast.word_chains[at], counted).c_str(),
                TableFigure(low, counted).c_str(), TableFigure(high, counted).c_str(),
                counted ? "counted" : "estimated");
  }
  const auto total = [&](const char* name, double central, double low, double high) {
    std::printf("%-8s %18s %18s %18s  %s\n", name, TableFigure(central, false).c_str(),
                TableFigure(forecast.exact ? central : low, false).c_str(),
                TableFigure(forecast.exact ? central : high, false).c_str(), forecast.exact ? "counted" : "estimated");
  };
  total("bytes", forecast.memory_bytes, forecast.memory_bytes_low, forecast.memory_bytes_high);
  total("seconds", forecast.seconds, forecast.seconds_low, forecast.seconds_high);
  std::fflush(stdout);
  Note(ForecastText(forecast));
}

constexpr char kUsage[] =
    "usage: kototsuna-search [RULES] [CONDITIONS] [--keys] [--memory-budget SIZE] [--force] FILE\n"
    "       kototsuna-search [RULES] --forecast FILE\n"
    "       kototsuna-search --unbounded [RULES] [CONDITIONS] [--count] [--time-limit SECONDS] [--keys]\n"
    "                        [--memory-budget SIZE] FILE\n"
    "  Searches the word list FILE (Shift-JIS or UTF-8, one word per line) for its longest chains.\n"
    "  RULES, how the ends of words are matched (each off unless given):\n"
    "  --fold                fold voiced, semi-voiced and small kana at the ends of words before matching\n"
    "  --katakana            a katakana counts as its hiragana at the ends of words (ア = あ)\n"
    "  --long-vowel          a final \"ー\" or \"～\" is skipped: the word ends in the kana before it\n"
    "  --skip-n              words ending in \"ん\" are left out of the search\n"
    "  --rules               all three rules above (--katakana --long-vowel --skip-n)\n"
    "  --keys                write the chain keys (one per line) instead of the result lines\n"
    "  --memory-budget SIZE  the most memory the search may hold, e.g. 512M or 2G (default: the\n"
    "                        KOTOTSUNA_MEMORY_BUDGET variable, or else the smaller of half the physical\n"
    "                        memory and what is available now, less a margin); with --unbounded, the\n"
    "                        resident memory the search may add to the program's own\n"
    "  --force               search even when the forecast printed after PHASE1 needs 100 times the\n"
    "                        memory budget or more (without it such a search is not started: exit 1)\n"
    "  --forecast            print the forecast's figures as a table and exit without searching: per\n"
    "                        length the chains expected and the range they are put in (the lengths\n"
    "                        counted exactly have their count), then the memory in bytes and the time\n"
    "                        in seconds of the whole search, with the results written\n"
    "  --unbounded           find one longest chain of any length and prove it is the longest\n"
    "  --count               with --unbounded: also count every longest chain exactly\n"
    "  --time-limit SECONDS  with --unbounded: stop after SECONDS with the best chain so far\n"
    "  CONDITIONS, for either search (WORD: an item of the list, as the terminal writes it); when\n"
    "  no chain meets them the outcome says so (exit 1). The exhaustive search grows only the chains\n"
    "  that begin as --first or --first-kana ask and leave out what --exclude names, and keeps the\n"
    "  longest of them that end and hold as --last, --last-kana and --require ask (shorter ones when\n"
    "  no chain of the longest length does):\n"
    "  --first WORD          the chain starts with WORD\n"
    "  --first-kana KANA     the chain's first word begins with KANA (read as the rules read word ends)\n"
    "  --last WORD           the chain ends with WORD\n"
    "  --last-kana KANA      the chain's last word ends with KANA (read as the rules read word ends)\n"
    "  --exclude WORD        the chain leaves WORD out (repeatable)\n"
    "  --require WORD        the chain takes WORD in (repeatable)\n"
    "  --utf8                write the result lines in UTF-8 instead of Shift-JIS\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n";

std::string MoreThanOneFile(const char* first, const char* second) {
  return "more than one word list file: '" + std::string(first) + "' and '" + second + "'";
}

// Says what was wrong with the command line, then how it is used.
int Usage(const std::string& fault) {
  std::fprintf(stderr, "kototsuna-search: %s\n", fault.c_str());
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

int Fail(const std::string& reason) {
  std::fprintf(stderr, "kototsuna-search: %s\n", reason.c_str());
  return kExitFailure;
}

// What the command line asked for.
struct Arguments {
  EndRules rules;
  bool keys = false;
  std::optional<std::size_t> budget;
  const char* path = nullptr;
  ConditionArgs conditions;
  UnboundedArgs unbounded;
  bool is_unbounded = false;
  bool unbounded_only = false;  // an option that only --unbounded takes was given
  bool utf8 = false;
  bool force = false;
  bool forecast_only = false;
};

// An option without a value, and what it sets.
struct FlagOption {
  std::string_view name;
  void (*set)(Arguments&);
};

constexpr FlagOption kFlagOptions[] = {
    {"--utf8", [](Arguments& args) { args.utf8 = true; }},
    {"--fold", [](Arguments& args) { args.rules.fold = true; }},
    {"--katakana", [](Arguments& args) { args.rules.katakana = true; }},
    {"--long-vowel", [](Arguments& args) { args.rules.long_vowel = true; }},
    {"--skip-n", [](Arguments& args) { args.rules.skip_n = true; }},
    {"--rules", [](Arguments& args) { args.rules.katakana = args.rules.long_vowel = args.rules.skip_n = true; }},
    {"--force", [](Arguments& args) { args.force = true; }},
    {"--forecast", [](Arguments& args) { args.forecast_only = true; }},
    {"--keys", [](Arguments& args) { args.keys = true; }},
    {"--unbounded", [](Arguments& args) { args.is_unbounded = true; }},
    {"--count", [](Arguments& args) { args.unbounded.count = args.unbounded_only = true; }},
};

// Sets what flag `arg` stands for; false when it is no flag.
bool SetFlag(std::string_view arg, Arguments& args) {
  const auto* flag = std::find_if(std::begin(kFlagOptions), std::end(kFlagOptions),
                                  [arg](const FlagOption& option) { return option.name == arg; });
  if (flag == std::end(kFlagOptions)) return false;
  flag->set(args);
  return true;
}

// --memory-budget SIZE, SIZE at argv[i + 1]; an exit status when it is
// missing or no size.
std::optional<int> TakeMemoryBudget(int argc, char** argv, int& i, Arguments& args) {
  if (i + 1 == argc) return Usage("--memory-budget needs a size, e.g. 512M");
  if (!(args.budget = ParseMemorySize(argv[++i]))) {
    return Usage("not a memory size for --memory-budget: '" + std::string(argv[i]) + "'");
  }
  return std::nullopt;
}

// --time-limit SECONDS, SECONDS at argv[i + 1]; an exit status when it is
// missing or not a number above 0.
std::optional<int> TakeTimeLimit(int argc, char** argv, int& i, Arguments& args) {
  if (i + 1 == argc) return Usage("--time-limit needs a number of seconds");
  char* end = nullptr;
  double& seconds = args.unbounded.time_limit_seconds;
  seconds = std::strtod(argv[++i], &end);
  if (*end != '\0' || !(seconds > 0) || !std::isfinite(seconds)) {
    return Usage("not a number of seconds above 0 for --time-limit: '" + std::string(argv[i]) + "'");
  }
  args.unbounded_only = true;
  return std::nullopt;
}

// argv[i], which is no option that the program knows: the word list file,
// or "--" before it; an exit status when it is neither, or a second file.
std::optional<int> TakeFile(int argc, char** argv, int& i, Arguments& args) {
  const std::string_view arg = argv[i];
  if (arg == "--") {
    if (i + 2 != argc) return Usage("one word list file after --, and nothing else");
    if (args.path != nullptr) return Usage(MoreThanOneFile(args.path, argv[i + 1]));
    args.path = argv[++i];
  } else if (arg.empty()) {
    return Usage("an empty argument where an option or a file was expected");
  } else if (arg[0] == '-') {
    return Usage("unknown option '" + std::string(arg) + "'");
  } else if (args.path != nullptr) {
    return Usage(MoreThanOneFile(args.path, argv[i]));
  } else {
    args.path = argv[i];
  }
  return std::nullopt;
}

// Takes argv[i] into `args`, and its value if it has one (moving `i` past
// it); an exit status when the run ends here (--help, --version, bad usage).
std::optional<int> TakeArgument(int argc, char** argv, int& i, Arguments& args) {
  const std::string_view arg = argv[i];
  if (arg == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arg == "--version") {
    std::puts("kototsuna-search " KOTOTSUNA_VERSION);
    return 0;
  }
  if (SetFlag(arg, args)) return std::nullopt;
  if (arg == "--memory-budget") return TakeMemoryBudget(argc, argv, i, args);
  if (arg == "--time-limit") return TakeTimeLimit(argc, argv, i, args);
  if (ConditionArgs::IsConditionOption(arg)) {
    const char* value = i + 1 < argc ? argv[++i] : nullptr;
    if (const std::string fault = args.conditions.Take(arg, value); !fault.empty()) return Usage(fault);
    return std::nullopt;
  }
  return TakeFile(argc, argv, i, args);
}

// An exit status when the options taken do not go together.
std::optional<int> CheckCombination(const Arguments& args) {
  if (args.path == nullptr) return Usage("no word list file given");
  if (args.unbounded_only && !args.is_unbounded) return Usage("--count and --time-limit go only with --unbounded");
  // --force only concerns the exhaustive search's forecast.
  if (args.force && args.is_unbounded) return Usage("--force does not go with --unbounded");
  if (args.forecast_only && args.is_unbounded) return Usage("--forecast does not go with --unbounded");
  return std::nullopt;
}

// Reads the options into `args`; an exit status when the run ends here
// (--help, --version, bad usage).
std::optional<int> ParseArguments(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    if (const std::optional<int> status = TakeArgument(argc, argv, i, args)) return status;
  }
  return CheckCombination(args);
}

// The list the exhaustive search takes, read as the window reads it; an
// exit status when it cannot be searched (the reason on standard error).
std::optional<int> ReadSearchList(const char* path, std::vector<std::string>& items, Utf8Spelling& spelling) {
  ReadFailure failure = ReadFailure::kNone;
  bool read_ok = false;
  try {
    // The exhaustive search refuses a longer list anyway.
    WordListRead read = ReadWordList(path, {}, kMaxSearchWords);
    failure = read.failure;
    if (read.ok()) {
      if (const std::string warning = ReadWarning(path, read.contents.notes); !warning.empty())
        Note("kototsuna-search: " + warning);
      items = std::move(read.contents.items);
      spelling = std::move(read.contents.format.spelling);
      read_ok = true;
    }
  } catch (const std::bad_alloc&) {
    items.clear();
    failure = ReadFailure::kTooLarge;
  }
  if (failure == ReadFailure::kTooManyItems) {
    Note(std::string(kTooManyWordsText));
    return kExitFailure;
  }
  if (!read_ok) return Fail(UnreadableReason(path, failure));
  if (const auto refusal = GuardMessage(items.size())) {
    Note(*refusal);
    return kExitFailure;
  }
  return std::nullopt;
}

// --forecast: the forecast's table, without searching.
int PrintForecastOnly(const std::vector<std::string>& items, const EndRules& rules, const GrowthOptions& options,
                      InterruptPoll& poll) {
  const WordTable table(items, rules, options.conditions);
  // The forecast's own growth holds to the budget, as the search would.
  ForecastOptions forecast_options;
  forecast_options.early_growth_budget_bytes =
      std::min(forecast_options.early_growth_budget_bytes, *options.memory_budget_bytes);
  forecast_options.resident_cap = options.resident_cap;
  const SearchForecast forecast =
      ForecastSearchUnder(items, rules, table, options.conditions, forecast_options, &poll);
  if (forecast.stopped) return kExitStopped;
  if (forecast.without_beginning) Note("kototsuna-search: the forecast is of the search without --first and --first-kana");
  PrintForecastTable(forecast);
  return 0;
}

// Writes the results, one line or key at a time as the chains give them;
// Ctrl-C ends the writing between blocks.
int WriteResults(const SearchRunResult& result, const Arguments& args, const Utf8Spelling& spelling,
                 const StreamView& view) {
  BlockWriter out;
  const bool written =
      (args.keys ? result.result_lines.ForEachKey([&out](std::string_view key) { return out.Put(key, "\n"); })
                 : result.result_lines.ForEachLine([&](std::string_view line) {
                     return args.utf8 ? out.Put(ShiftJisLineToUtf8(line, spelling), "\r\n") : out.Put(line, "\r\n");
                   })) &&
      out.Flush();
  if (out.interrupted()) {
    Note("結果の出力を中止しました");
    return kExitStopped;
  }
  if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail("cannot write the results");
  Note(view.outcome());
  if (result.ending == GrowthEnding::kStopped) return kExitStopped;
  return result.outcome.conditioned && result.outcome.chain_count == 0 ? kExitFailure : 0;
}

int Run(int argc, char** argv) {
  // The budget holds for the process's resident memory from here on,
  // reading the list included; what the program and its libraries hold
  // before is the allowance on top of it.
  const std::size_t resident_at_start = ResidentBytes().value_or(0);
  Arguments args;
  if (const std::optional<int> status = ParseArguments(argc, argv, args)) return *status;
  if (args.is_unbounded) {
    args.unbounded.path = args.path;
    args.unbounded.rules = args.rules;
    args.unbounded.keys = args.keys;
    args.unbounded.utf8 = args.utf8;
    args.unbounded.memory_budget = args.budget;
    args.unbounded.conditions = args.conditions;
    return RunUnboundedCommand(args.unbounded);
  }

  const SearchObserver::Clock::time_point started = SearchObserver::Clock::now();
  std::vector<std::string> items;
  Utf8Spelling spelling;  // how the file spelled characters with two UTF-8 forms
  if (const std::optional<int> status = ReadSearchList(args.path, items, spelling)) return *status;
  std::string fault;
  const std::optional<ChainConditions> conditions = ResolveConditions(args.conditions, items, fault);
  if (!conditions) return Fail(fault);

  std::signal(SIGINT, OnInterrupt);
  InterruptPoll poll;
  GrowthOptions options;
  options.conditions = *conditions;
  options.memory_budget_bytes = args.budget ? *args.budget : MemoryBudgetFromEnvironment();
  const ResidentCap cap(resident_at_start + *options.memory_budget_bytes);
  options.resident_cap = &cap;
  if (args.forecast_only) return PrintForecastOnly(items, args.rules, options, poll);
  StreamView view(args.force);
  SearchRunResult result;
  try {
    result = RunEngineSearch(items, args.rules, started, view, poll, options);
  } catch (const MemoryBudgetExceeded& error) {
    return Fail(BudgetExceededText(error.budget_bytes()));
  } catch (const std::bad_alloc&) {
    return Fail("not enough memory for the search");
  }
  // The chains hold what the lines are made of; the list is no longer needed.
  std::vector<std::string>().swap(items);
  if (result.declined) return kExitFailure;  // the forecast said why, last
  return WriteResults(result, args, spelling, view);
}

}  // namespace
}  // namespace kototsuna

int main(int argc, char** argv) {
  kototsuna::RestartWithHugePageHeap(argv);
  return kototsuna::Run(argc, argv);
}
