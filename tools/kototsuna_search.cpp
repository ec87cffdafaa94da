// kototsuna-search: runs the chain search on a word list file from the
// command line, with the same engine and texts as the window.
//
//   kototsuna-search [--fold] [--keys] FILE
//   kototsuna-search --unbounded [--fold] [--count] [--time-limit SECONDS] [--keys] FILE
//     (the unbounded solver; see unbounded_command.h)
//
// Standard output: the result lines as a result file holds them (Shift-JIS,
// CR LF after each), or with --keys the chain keys, one per line (LF).
// Standard error (UTF-8): every phase label text in order, then the outcome
// text as the last line. Ctrl-C stops the search as the stop button does.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/search_run.h"
#include "engine/search_texts.h"
#include "engine/stop_poll.h"
#include "engine/word_table.h"
#include "unbounded_command.h"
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

void WriteOut(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void Note(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Shows the run on the standard streams.
class StreamView final : public SearchView {
 public:
  StreamView(bool keys, int slot_width) : keys_(keys), slot_width_(slot_width) {}

  void ShowPhase(int gauge, const std::string& label) override {
    // Once the output stage begins Ctrl-C no longer stops the search (it
    // has ended); it ends the program as usual.
    if (gauge >= kGaugeMax - 1) std::signal(SIGINT, SIG_DFL);
    if (label == last_label_) return;
    last_label_ = label;
    Note(label);
  }
  void ShowTangoLines(const std::vector<std::string>&) override {}
  void ShowKeys(const ChainSet& chains) override {
    if (!keys_) return;
    const int length = chains.length();
    std::string key;
    chains.ForEachChain([&](const int* words) {
      key.clear();
      for (int j = 0; j < length; ++j) key += SlotText(words[j], slot_width_);
      key += '\n';
      WriteOut(key);
    });
  }
  void ShowResultLines(const std::vector<std::string>&) override {}
  void ShowOutcome(const std::string& text, bool) override { Note(text); }

 private:
  bool keys_;
  int slot_width_;
  std::string last_label_;
};

int Usage() {
  std::fputs(
      "usage: kototsuna-search [--fold] [--keys] FILE\n"
      "       kototsuna-search --unbounded [--fold] [--count] [--time-limit SECONDS] [--keys] FILE\n"
      "  Searches the word list FILE (Shift-JIS, one word per line) for its longest chains.\n"
      "  --fold  fold voiced, semi-voiced and small kana at the ends of words before matching\n"
      "  --keys  write the chain keys (one per line) instead of the result lines\n"
      "  --unbounded  find one longest chain of any length and prove it is the longest\n"
      "  --count       with --unbounded: also count every longest chain exactly\n"
      "  --time-limit  with --unbounded: stop after SECONDS with the best chain so far\n",
      stderr);
  return kExitUsage;
}

int Run(int argc, char** argv) {
  bool fold = false;
  bool keys = false;
  const char* path = nullptr;
  UnboundedArgs unbounded;
  bool is_unbounded = false;
  bool unbounded_only = false;  // an option that only --unbounded takes
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--fold") {
      fold = true;
    } else if (arg == "--keys") {
      keys = true;
    } else if (arg == "--unbounded") {
      is_unbounded = true;
    } else if (arg == "--count") {
      unbounded.count = unbounded_only = true;
    } else if (arg == "--time-limit") {
      if (i + 1 == argc) return Usage();
      char* end = nullptr;
      unbounded.time_limit_seconds = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(unbounded.time_limit_seconds > 0) || !std::isfinite(unbounded.time_limit_seconds)) {
        return Usage();
      }
      unbounded_only = true;
    } else if (arg == "--") {
      if (path != nullptr || i + 2 != argc) return Usage();
      path = argv[++i];
    } else if (arg.empty() || arg[0] == '-' || path != nullptr) {
      return Usage();
    } else {
      path = argv[i];
    }
  }
  if (path == nullptr || (unbounded_only && !is_unbounded)) return Usage();
  if (is_unbounded) {
    unbounded.path = path;
    unbounded.fold = fold;
    unbounded.keys = keys;
    return RunUnboundedCommand(unbounded);
  }

  const SearchView::Clock::time_point started = SearchView::Clock::now();
  const std::optional<std::vector<std::string>> items = ReadWordListFile(path);
  if (!items) {
    std::fprintf(stderr, "kototsuna-search: cannot read word list file '%s'\n", path);
    return kExitFailure;
  }
  if (const auto refusal = GuardMessage(items->size())) {
    Note(*refusal);
    return kExitFailure;
  }

  std::signal(SIGINT, OnInterrupt);
  StreamView view(keys, SlotWidth(items->size()));
  InterruptPoll poll;
  SearchRunResult result;
  try {
    result = RunEngineSearch(*items, fold, started, view, poll);
  } catch (const MemoryBudgetExceeded& error) {
    std::fprintf(stderr, "kototsuna-search: %s\n", error.what());
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    std::fputs("kototsuna-search: out of memory\n", stderr);
    return kExitFailure;
  }
  if (!keys) {
    // The result file's form: every line followed by CR LF.
    for (const std::string& line : result.result_lines) {
      WriteOut(line);
      WriteOut("\r\n");
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("kototsuna-search: cannot write the results\n", stderr);
    return kExitFailure;
  }
  return result.ending == GrowthEnding::kStopped ? kExitStopped : 0;
}

}  // namespace
}  // namespace kototsuna

int main(int argc, char** argv) { return kototsuna::Run(argc, argv); }
