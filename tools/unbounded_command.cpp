// The command-line front end of the unbounded solver.
#include "unbounded_command.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/memory_budget.h"
#include "engine/resident_memory.h"
#include "kana/text_encoding.h"
#include "solver/abandoned_solves.h"
#include "solver/chain_line.h"
#include "solver/longest_chain.h"
#include "texts/search_texts.h"
#include "texts/solver_texts.h"
#include "unreadable_reason.h"
#include "wordlist/word_list_file.h"

namespace kototsuna {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitCutShort = 3;

// Turns Ctrl-C into the solver's stop flag for as long as it lives. CLP
// puts in a SIGINT handler of its own around some of its solves and puts
// the old one back afterwards, so a handler of ours could miss a Ctrl-C;
// instead SIGINT is blocked in every thread and taken by a thread of its
// own, whatever handler is in place.
class InterruptWatch {
 public:
  explicit InterruptWatch(std::atomic<bool>& stop) : stop_(stop) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals_, &old_mask_);
    thread_ = std::thread([this] {
      for (;;) {
        int signal = 0;
        if (sigwait(&signals_, &signal) != 0) continue;
        if (done_.load()) return;
        stop_.store(true);
      }
    });
  }
  ~InterruptWatch() {
    done_.store(true);
    pthread_kill(thread_.native_handle(), SIGINT);
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  std::atomic<bool>& stop_;
  std::atomic<bool> done_{false};
  sigset_t signals_;
  sigset_t old_mask_;
  std::thread thread_;
};

void Note(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

std::string Elapsed(double seconds) {
  return FormatElapsed(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
}

// One line per solve while searching (there are few); while counting, at
// most one a second, since there may be thousands of multisets.
class ProgressLines {
 public:
  void operator()(const SolverProgress& progress) {
    if (progress.phase == SolverPhase::kCounting) {
      if (counted_once_ && progress.elapsed_seconds < last_counting_line_ + 1.0) return;
      counted_once_ = true;
      last_counting_line_ = progress.elapsed_seconds;
      Note("数え上げ中 " + std::to_string(progress.multisets) + "組 （" + Elapsed(progress.elapsed_seconds) + "）");
      return;
    }
    Note("探索中 " + std::to_string(progress.best_length) + "連続、最長は" + std::to_string(progress.upper_bound) +
         "連続以下、カット" + std::to_string(progress.rounds) + "回 （" + Elapsed(progress.elapsed_seconds) + "）");
  }

 private:
  bool counted_once_ = false;
  double last_counting_line_ = 0;
};

std::string CountLine(const SolverResult& result) {
  switch (result.count_state) {
    case CountState::kExact:
      return result.count;
    case CountState::kLowerBound:
      return ">=" + result.count;
    case CountState::kNotCounted:
      break;
  }
  return "unknown";
}

// The chain as standard output takes it: a result file's line with its
// CR LF, or with --keys its item numbers (and the count) on lines of their
// own.
std::string ResultText(const UnboundedArgs& args, const std::vector<std::string>& items, const WordListFormat& format,
                       const SolverResult& result) {
  std::string out;
  if (args.keys) {
    for (std::size_t k = 0; k < result.chain.size(); ++k) {
      if (k > 0) out += ' ';
      out += std::to_string(result.chain[k]);
    }
    out += '\n';
    if (args.count) out += CountLine(result) + '\n';
    return out;
  }
  out = SolverChainLine(items, result.chain);
  if (args.utf8) out = ShiftJisLineToUtf8(out, format.spelling);
  return out + "\r\n";
}

// Solves with Ctrl-C as the stop; the failure's line on standard error and
// nothing when the search cannot be made.
std::optional<SolverResult> SolveWatched(const std::vector<std::string>& items, SolverOptions& options) {
  std::atomic<bool> stop{false};
  options.stop = &stop;
  const InterruptWatch watch(stop);
  try {
    return SolveLongestChain(items, options);
  } catch (const std::bad_alloc&) {
    std::fputs("kototsuna-search: out of memory\n", stderr);
  } catch (const MemoryBudgetExceeded& error) {
    std::fprintf(stderr, "kototsuna-search: %s\n", SolverBudgetTooSmallText(error.budget_bytes()).c_str());
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "kototsuna-search: %s\n", error.what());
  }
  return std::nullopt;
}

}  // namespace

int RunUnboundedCommand(const UnboundedArgs& args) {
  // Measured before the list is read: the budget is the search's, the list
  // included, on top of the program itself.
  const std::size_t budget = args.memory_budget ? *args.memory_budget : MemoryBudgetFromEnvironment();
  const ResidentCap cap = ResidentCap::FromNow(budget);
  WordListRead read;
  try {
    read = ReadWordList(args.path);
  } catch (const std::bad_alloc&) {
    read.failure = ReadFailure::kTooLarge;
  }
  if (!read.ok()) {
    std::fprintf(stderr, "kototsuna-search: %s\n", UnreadableReason(args.path, read.failure).c_str());
    return kExitFailure;
  }
  if (const std::string warning = ReadWarning(args.path, read.contents.notes); !warning.empty()) {
    std::fprintf(stderr, "kototsuna-search: %s\n", warning.c_str());
  }
  const std::vector<std::string>& items = read.contents.items;
  std::string fault;
  const std::optional<ChainConditions> conditions = ResolveConditions(args.conditions, items, fault);
  if (!conditions) {
    std::fprintf(stderr, "kototsuna-search: %s\n", fault.c_str());
    return kExitFailure;
  }
  // Declared before the result's output, so that a search given up on
  // winds down after it has been written.
  AbandonedSolves abandoned;
  SolverOptions options;
  options.rules = args.rules;
  options.conditions = *conditions;
  options.count = args.count;
  options.time_limit_seconds = args.time_limit_seconds;
  options.progress = ProgressLines();
  options.memory_cap = cap;
  options.memory_budget_bytes = budget;
  options.abandoned = &abandoned;
  const std::optional<SolverResult> solved = SolveWatched(items, options);
  if (!solved) return kExitFailure;
  const SolverResult& result = *solved;

  const std::string out = ResultText(args, items, read.contents.format, result);
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("kototsuna-search: cannot write the results\n", stderr);
    return kExitFailure;
  }
  Note(SolverOutcomeText(result));
  // Conditions that no chain meets are an answer, but not a chain.
  if (result.conditioned && result.outcome == SolverOutcome::kProven && result.length == 0) return kExitFailure;
  const bool complete =
      result.outcome == SolverOutcome::kProven && (!args.count || result.count_state == CountState::kExact);
  return complete ? 0 : kExitCutShort;
}

}  // namespace kototsuna
