// kototsuna-forecast-bench: the forecast against whole runs of
// kototsuna-search on random SKK samples made at run time.
//
// Sample i (from 0) has seed FIRST + i, 120, 150, 180, 200 or 230 words in
// turn, and is read plain or folded in turn, so that ten samples in a row
// take every size both ways. Each sample is forecast in process as a run
// forecasts it (ForecastSearch after PHASE1, timed), then searched whole by
// `kototsuna-search --keys --force --memory-budget BUDGET` as a child
// process (its wall time and peak resident memory, and every phase label,
// which holds the true count of each length). JOBS children run at once,
// each searching on two threads.
//
// A run that stops at its budget or its timeout is "capped": its counts are
// known only to the last phase it began, and its memory and time only to be
// beyond the cap. The forecast is then checked on what is known: each
// counted length within the forecast's range, and the forecast's memory
// beyond the cap.
//
// The memory compared is the forecast's plus what the tool holds before any
// search (the median peak of the runs whose forecast holds under a
// megabyte), against the child's peak resident memory. The refined
// columns feed RefineForecast the counts the run's phase labels reported up
// to length 12, as the window would have
// when PHASE13 began, and show the longest count's ratio then.
//
//   kototsuna-forecast-bench [--first-seed FIRST] [--samples N] [--jobs JOBS]
//                            [--timeout SECONDS] [--budget SIZE] [--cache DIR] [--tool PATH]
//
// --cache DIR keeps each child run's figures and labels in DIR and reads
// them back instead of searching again: the runs do not change when the
// forecast does. --tool PATH searches with another kototsuna-search. With
// KOTOTSUNA_FORECAST_BENCH_LENGTHS set, each sample also gets a line of its
// forecast's figures per length, "k:central:low:high:truth" (truth -1 where
// the run did not count it), and the cost model's figures.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/memory_budget.h"
#include "engine/search_limits.h"
#include "engine/search_forecast.h"
#include "engine/word_classes.h"
#include "engine/word_table.h"
#include "tool_process.h"
#include "wordlist/word_list_file.h"

namespace kototsuna::bench {
namespace {

constexpr std::size_t kSizes[] = {120, 150, 180, 200, 230};
constexpr int kRefinedUpTo = 12;

struct Sample {
  std::string name;
  std::string path;
  std::size_t size = 0;
  bool fold = false;
  std::vector<std::string> items;
};

// What a whole run showed.
struct Truth {
  double seconds = 0;
  double peak_bytes = 0;
  bool capped = true;  // stopped at the budget or the timeout, or failed
  std::string ending;
  std::array<double, kMaxChainLength + 1> word_chains{};
  int counted_length = 0;  // lengths 2 to this are known
  int longest = 0;         // when not capped
};

std::optional<Sample> MakeSample(unsigned seed, std::size_t size, bool fold, const std::string& folder) {
  Sample sample;
  sample.size = size;
  sample.fold = fold;
  sample.name = "skk-" + std::to_string(size) + "#" + std::to_string(seed) + (fold ? "F" : "");
  sample.path = folder + "/" + sample.name + ".txt";
  const std::string command = std::string(KOTOTSUNA_MAKE_WORD_LIST) + " --sample " + std::to_string(size) +
                              " --seed " + std::to_string(seed) + " -o '" + sample.path + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::optional<std::vector<std::string>> items = ReadWordListFile(sample.path);
  if (!items) return std::nullopt;
  sample.items = std::move(*items);
  return sample;
}

// "PHASE10 256290通り検索中" holds the chains of 9 words.
void ReadPhaseLabel(const std::string& line, Truth& truth) {
  if (line.rfind("PHASE", 0) != 0) return;
  char* end = nullptr;
  const long phase = std::strtol(line.c_str() + 5, &end, 10);
  if (phase < 3 || phase > kMaxChainLength + 1) return;
  const double count = std::strtod(end, nullptr);
  truth.word_chains[static_cast<std::size_t>(phase - 1)] = count;
  truth.counted_length = static_cast<int>(phase - 1);
}

// "最長24連続の組合せが576062930パターン見つかりました （0:00:13）"
bool ReadOutcome(const std::string& line, Truth& truth) {
  if (line.rfind("最長", 0) != 0) return false;
  char* end = nullptr;
  const long longest = std::strtol(line.c_str() + std::strlen("最長"), &end, 10);
  const char* count = std::strstr(end, "組合せが");
  if (count == nullptr) return false;
  truth.longest = static_cast<int>(longest);
  truth.word_chains[static_cast<std::size_t>(longest)] = std::strtod(count + std::strlen("組合せが"), nullptr);
  truth.counted_length = kMaxChainLength;
  for (int k = truth.longest + 1; k <= kMaxChainLength; ++k) truth.word_chains[static_cast<std::size_t>(k)] = 0;
  return true;
}

Truth TruthOf(double seconds, long peak_kb, const std::string& ending, bool finished,
              const std::vector<std::string>& lines) {
  Truth truth;
  truth.seconds = seconds;
  truth.peak_bytes = static_cast<double>(peak_kb) * 1024;
  truth.ending = ending;
  for (const std::string& line : lines) ReadPhaseLabel(line, truth);
  truth.capped = !(finished && !lines.empty() && ReadOutcome(lines.back(), truth));
  return truth;
}

struct RunSettings {
  std::string budget = "4G";
  double timeout_seconds = 150;
  std::string cache;
  std::string scratch;
  std::string tool = KOTOTSUNA_SEARCH_TOOL;
};

Truth RunWhole(const Sample& sample, const RunSettings& settings, int slot) {
  const std::string cached = settings.cache.empty() ? "" : settings.cache + "/" + sample.name + ".run";
  if (!cached.empty()) {
    std::ifstream in(cached);
    double seconds = 0;
    long peak_kb = 0;
    int finished = 0;
    std::string ending;
    if (in >> seconds >> peak_kb >> finished && std::getline(in >> std::ws, ending)) {
      std::vector<std::string> lines;
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      return TruthOf(seconds, peak_kb, ending, finished != 0, lines);
    }
  }
  const std::string scratch = settings.scratch + "/run" + std::to_string(slot);
  std::filesystem::create_directories(scratch);
  std::vector<std::string> args = {settings.tool, "--keys", "--force", "--memory-budget", settings.budget};
  if (sample.fold) args.push_back("--fold");
  args.push_back(sample.path);
  const ToolRun run = RunTool(args, settings.timeout_seconds, scratch);
  const bool finished = run.started && !run.timed_out && run.exit_status == 0;
  const std::string ending = HowItEnded(run, settings.timeout_seconds);
  if (!cached.empty()) {
    std::ofstream out(cached);
    out << run.seconds << ' ' << run.peak_rss_kb << ' ' << (finished ? 1 : 0) << '\n' << ending << '\n';
    for (const std::string& line : run.error_lines) out << line << '\n';
  }
  return TruthOf(run.seconds, run.peak_rss_kb, ending, finished, run.error_lines);
}

struct Forecasted {
  SearchForecast forecast;
  SearchForecast refined;  // with the counts up to kRefinedUpTo
  double milliseconds = 0;
};

Forecasted ForecastOf(const Sample& sample) {
  EndRules rules;
  rules.fold = sample.fold;
  Forecasted result;
  const auto start = std::chrono::steady_clock::now();
  const WordTable table(sample.items, rules);
  result.forecast = ForecastSearch(table, WordClasses(table));
  result.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return result;
}

double Ratio(double estimate, double truth) { return truth > 0 ? estimate / truth : (estimate > 0 ? INFINITY : 1); }
bool Within(double ratio, double factor) { return ratio >= 1 / factor && ratio <= factor; }

// Tallies of the targets over the samples each applies to.
struct Tally {
  int hits = 0;
  int of = 0;
  void Add(bool hit) {
    hits += hit ? 1 : 0;
    ++of;
  }
  std::string Text() const {
    char text[48];
    std::snprintf(text, sizeof text, "%d of %d (%.0f %%)", hits, of, of > 0 ? 100.0 * hits / of : 0.0);
    return text;
  }
};

// The tool's own resident memory on a list too small to search.
double ToolBaseBytes(const RunSettings& settings) {
  const std::string path = settings.scratch + "/two-words.txt";
  {
    std::ofstream out(path, std::ios::binary);
    out << "\x82\xe8\x82\xb7\r\n\x82\xb7\x82\xdf\r\n";  // りす, すめ
  }
  // The largest of a few: a run this short can end before any sample.
  long peak_kb = 0;
  for (int i = 0; i < 5; ++i) peak_kb = std::max(peak_kb, RunTool({settings.tool, path}, 10, settings.scratch).peak_rss_kb);
  return static_cast<double>(peak_kb) * 1024;
}

int Run(int argc, char** argv) {
  unsigned first_seed = 1;
  int samples = 24;
  int jobs = 3;
  RunSettings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--first-seed") {
      first_seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    } else if (option == "--samples") {
      samples = std::atoi(value);
    } else if (option == "--jobs") {
      jobs = std::max(1, std::atoi(value));
    } else if (option == "--timeout") {
      settings.timeout_seconds = std::strtod(value, nullptr);
    } else if (option == "--budget") {
      settings.budget = value;
    } else if (option == "--tool") {
      settings.tool = value;
    } else if (option == "--cache") {
      settings.cache = value;
      std::filesystem::create_directories(settings.cache);
    } else {
      std::fprintf(stderr, "kototsuna-forecast-bench: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  settings.scratch = (std::filesystem::temp_directory_path() /
                      ("kototsuna-forecast-bench-" + std::to_string(getpid())))
                         .string();
  std::filesystem::create_directories(settings.scratch);
  const double cap_bytes = static_cast<double>(ParseMemorySize(settings.budget).value_or(0));

  std::vector<Sample> lists;
  for (int i = 0; i < samples; ++i) {
    if (auto sample = MakeSample(first_seed + static_cast<unsigned>(i), kSizes[i % 5], i % 2 == 1, settings.scratch)) {
      lists.push_back(std::move(*sample));
    }
  }
  std::vector<Forecasted> forecasts;
  for (const Sample& sample : lists) forecasts.push_back(ForecastOf(sample));
  std::vector<Truth> truths(lists.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int slot = 0; slot < jobs; ++slot) {
    workers.emplace_back([&, slot] {
      for (std::size_t i; (i = next++) < lists.size();) truths[i] = RunWhole(lists[i], settings, slot);
    });
  }
  for (std::thread& worker : workers) worker.join();
  // What the tool holds before any search: the median peak of the runs
  // whose forecast holds under a megabyte, or else its own run on two
  // words (a run this short can end before the sampling sees it).
  std::vector<double> bare_peaks;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (!truths[i].capped && truths[i].peak_bytes > 0 && forecasts[i].forecast.memory_bytes < 1048576) {
      bare_peaks.push_back(truths[i].peak_bytes);
    }
  }
  std::sort(bare_peaks.begin(), bare_peaks.end());
  const double base_bytes = bare_peaks.empty() ? ToolBaseBytes(settings) : bare_peaks[bare_peaks.size() / 2];

  Tally length_right;
  Tally longest_within_3;
  Tally longest_in_range;
  Tally memory_within_3;
  Tally time_within_3;
  Tally refined_within_3;
  Tally capped_lengths_in_range;
  Tally capped_memory_beyond;
  double slowest_ms = 0;
  std::printf("%-14s %6s %5s %-28s %8s %9s %9s %9s %9s %8s %s\n", "sample", "ms", "reach", "longest: forecast [range]",
              "truth", "ratio", "memory", "time", "refined", "counted", "run");
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const SearchForecast& forecast = forecasts[i].forecast;
    const Truth& truth = truths[i];
    slowest_ms = std::max(slowest_ms, forecasts[i].milliseconds);
    const std::size_t reach = static_cast<std::size_t>(forecast.reach);
    char range[64];
    std::snprintf(range, sizeof range, "%.3g [%.2g-%.2g]", forecast.word_chains[reach],
                  forecast.word_chains_low[reach], forecast.word_chains_high[reach]);
    // Refined by the run's own counts up to kRefinedUpTo.
    SearchForecast refined = forecast;
    for (int k = 2; k <= std::min(kRefinedUpTo, truth.counted_length); ++k) {
      refined = RefineForecast(refined, k, truth.word_chains[static_cast<std::size_t>(k)]);
    }
    if (std::getenv("KOTOTSUNA_FORECAST_BENCH_LENGTHS") != nullptr) {
      std::printf("%s lengths:", lists[i].name.c_str());
      for (int k = 2; k <= kMaxChainLength; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        std::printf(" %d:%.6g:%.6g:%.6g:%.6g", k, forecast.word_chains[at], forecast.word_chains_low[at],
                    forecast.word_chains_high[at], k <= truth.counted_length ? truth.word_chains[at] : -1.0);
      }
      std::printf(" stored:%.4g bps:%.3g bpl:%.3g truesec:%.3g truemb:%.5g counted:%d", forecast.stored_in_all,
                  forecast.bytes_per_stored, forecast.bytes_per_longest_chain, truth.seconds,
                  truth.peak_bytes / 1048576, forecast.counted_length);
      std::printf("\n");
    }
    if (!truth.capped) {
      const double longest_ratio = Ratio(forecast.word_chains[reach], truth.word_chains[static_cast<std::size_t>(truth.longest)]);
      const double true_longest = truth.word_chains[static_cast<std::size_t>(truth.longest)];
      // A run too short to be sampled held at least the tool's own memory.
      const double memory_ratio = Ratio(forecast.memory_bytes + base_bytes, std::max(truth.peak_bytes, base_bytes));
      const double time_ratio = Ratio(forecast.seconds, truth.seconds);
      const double refined_ratio =
          Ratio(refined.word_chains[static_cast<std::size_t>(refined.reach)], true_longest);
      length_right.Add(forecast.reach == truth.longest);
      longest_within_3.Add(forecast.reach == truth.longest && Within(longest_ratio, 3));
      longest_in_range.Add(forecast.reach == truth.longest && forecast.word_chains_low[reach] <= true_longest &&
                           true_longest <= forecast.word_chains_high[reach]);
      memory_within_3.Add(Within(memory_ratio, 3));
      // Runs of under a second are within 3 times of anything that
      // rounds to 1秒未満, as the forecast says.
      time_within_3.Add(Within(time_ratio, 3) || (truth.seconds < 1 && forecast.seconds < 1));
      refined_within_3.Add(refined.reach == truth.longest && Within(refined_ratio, 3));
      std::printf("%-14s %6.0f %2d/%-2d %-28s %8.3g %9.2f %9.2f %9.2f %9.2f %8s %.1f s, %.0f MB\n",
                  lists[i].name.c_str(), forecasts[i].milliseconds, forecast.reach, truth.longest, range,
                  true_longest, longest_ratio, memory_ratio, time_ratio, refined_ratio,
                  forecast.exact ? "exact" : std::to_string(forecast.counted_length).c_str(),
                  truth.seconds, truth.peak_bytes / 1048576);
    } else {
      // Known lengths within their ranges, and the forecast beyond the cap.
      bool in_range = true;
      for (int k = 2; k <= truth.counted_length; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        in_range = in_range && forecast.word_chains_low[at] <= truth.word_chains[at] &&
                   truth.word_chains[at] <= forecast.word_chains_high[at];
      }
      const bool beyond = truth.ending.rfind("killed", 0) == 0 || forecast.memory_bytes + base_bytes >= cap_bytes;
      capped_lengths_in_range.Add(in_range);
      capped_memory_beyond.Add(beyond);
      std::printf("%-14s %6.0f %2d/?  %-28s capped (%s after %.0f s at %.0f MB), lengths to %d %s, memory %s\n",
                  lists[i].name.c_str(), forecasts[i].milliseconds, forecast.reach, range, truth.ending.c_str(),
                  truth.seconds, truth.peak_bytes / 1048576, truth.counted_length,
                  in_range ? "in range" : "NOT in range", beyond ? "beyond the cap" : "NOT beyond the cap");
    }
  }
  std::printf("\nruns that finished: %d of %zu\n", length_right.of, lists.size());
  std::printf("longest length right:                %s\n", length_right.Text().c_str());
  std::printf("longest count within 3x:             %s\n", longest_within_3.Text().c_str());
  std::printf("longest count within its range:      %s\n", longest_in_range.Text().c_str());
  std::printf("memory within 3x:                    %s\n", memory_within_3.Text().c_str());
  std::printf("time within 3x:                      %s\n", time_within_3.Text().c_str());
  std::printf("refined at PHASE%d, within 3x:       %s\n", kRefinedUpTo + 1, refined_within_3.Text().c_str());
  std::printf("capped runs, counted lengths in range: %s\n", capped_lengths_in_range.Text().c_str());
  std::printf("capped runs, forecast beyond the cap:  %s\n", capped_memory_beyond.Text().c_str());
  std::printf("slowest forecast: %.0f ms (tool base %.0f MB)\n", slowest_ms, base_bytes / 1048576);
  // The largest list a search takes, both ways.
  for (const bool fold : {false, true}) {
    if (const auto sample = MakeSample(first_seed, kMaxSearchWords, fold, settings.scratch)) {
      const Forecasted largest = ForecastOf(*sample);
      std::printf("forecast of %s: %.0f ms (%s)\n", sample->name.c_str(), largest.milliseconds,
                  largest.forecast.exact ? "exact" : "estimated");
    }
  }
  std::filesystem::remove_all(settings.scratch);
  return 0;
}

}  // namespace
}  // namespace kototsuna::bench

int main(int argc, char** argv) { return kototsuna::bench::Run(argc, argv); }
