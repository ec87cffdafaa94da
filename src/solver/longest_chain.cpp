// The solver's rounds: search with connectivity cuts, then count.
#include "solver/longest_chain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include <CoinError.hpp>

#include "engine/memory_budget.h"
#include "solver/abandoned_solves.h"
#include "solver/chain_count.h"
#include "solver/class_graph.h"
#include "solver/solve_exchange.h"
#include "solver/trail_frame.h"
#include "solver/trail_program.h"

namespace kototsuna {
namespace {

using Clock = std::chrono::steady_clock;

// One run's clock, stop flag, memory cap and progress reports, and what it
// publishes when it solves on a thread of its own.
class RunControl {
 public:
  RunControl(const SolverOptions& options, SolveExchange* exchange)
      : options_(options),
        exchange_(exchange),
        started_(Clock::now()),
        memory_(options.memory_cap ? std::make_shared<ResidentWatch>(*options.memory_cap) : nullptr) {}

  double Elapsed() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }
  bool StopRequested() const { return options_.stop != nullptr && options_.stop->load(); }
  bool HasLimit() const { return options_.time_limit_seconds > 0; }
  bool OutOfTime() const { return HasLimit() && Elapsed() >= options_.time_limit_seconds; }
  // Reads the resident memory now: for the checks between steps, which are
  // few.
  bool OverMemoryNow() const { return memory_ != nullptr && memory_->ExceededNow(); }
  bool OverMemory() const { return memory_ != nullptr && memory_->WasExceeded(); }
  // Why a run cut short by its limits ended: the stop flag, else the memory
  // cap, else the clock.
  SolverOutcome CutShortOutcome() const {
    if (StopRequested()) return SolverOutcome::kStopped;
    return OverMemory() ? SolverOutcome::kMemoryBudget : SolverOutcome::kTimeLimit;
  }
  SolveLimits Limits() const {
    SolveLimits limits;
    limits.stop = options_.stop;
    limits.memory = memory_;
    limits.at_check = options_.at_check;
    limits.has_deadline = HasLimit();
    if (HasLimit()) {
      limits.deadline = started_ + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(options_.time_limit_seconds));
    }
    return limits;
  }

  void Report(SolverPhase phase, const SolverResult& result) const {
    if (!options_.progress && exchange_ == nullptr) return;
    SolverProgress progress;
    progress.phase = phase;
    progress.best_length = result.length;
    progress.upper_bound = result.upper_bound;
    progress.elapsed_seconds = Elapsed();
    progress.rounds = result.rounds;
    progress.solves = result.solves;
    progress.multisets = result.multisets;
    if (exchange_ != nullptr) {
      exchange_->Report(progress, result);
    } else {
      options_.progress(progress);
    }
  }
  // The best chain so far, for a result made without the solving thread.
  void KeepChain(const TrailFrame& frame, const ClassCounts& counts) const {
    if (exchange_ != nullptr) exchange_->KeepChain(frame.Chain(counts));
  }
  void Counted(const mpz_class& chains) const {
    if (exchange_ != nullptr) exchange_->AddCounted(chains);
  }

 private:
  const SolverOptions& options_;
  SolveExchange* exchange_;
  Clock::time_point started_;
  std::shared_ptr<ResidentWatch> memory_;
};

// Keeps the longest piece of `counts` that meets the conditions as the best
// chain so far: every piece of a balanced solution is itself a trail (the
// one with the start is open, the others closed), so each is a chain the
// list really has once the fixed words stand around it. Lengths are the
// chain's, fixed words included; a chain has two words at least.
void KeepLongestPiece(const TrailFrame& frame, const ClassCounts& counts, int& best_length,
                      ClassCounts& best_counts) {
  const ClassGraph& graph = frame.graph;
  const int fixed = frame.FixedWords();
  std::vector<int> piece_of(graph.units.size(), -1);
  const std::vector<std::vector<int>> pieces = CountPieces(graph, counts);
  if (pieces.empty()) {
    // The empty trail: the fixed words alone, where they link.
    if (frame.Anchor() >= 0 && fixed >= 2 && fixed > best_length) {
      best_length = fixed;
      best_counts.assign(graph.classes.size(), 0);
    }
    return;
  }
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    for (const int v : pieces[p]) piece_of[v] = static_cast<int>(p);
  }
  std::vector<int> lengths(pieces.size(), fixed);
  for (std::size_t c = 0; c < graph.classes.size(); ++c) {
    if (counts[c] > 0) lengths[piece_of[graph.classes[c].head]] += counts[c];
  }
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    if (lengths[p] < 2 || lengths[p] <= best_length) continue;
    if (frame.conditioned && !frame.PieceMeetsConditions(pieces[p])) continue;
    best_length = lengths[p];
    best_counts.assign(graph.classes.size(), 0);
    for (std::size_t c = 0; c < graph.classes.size(); ++c) {
      if (counts[c] > 0 && piece_of[graph.classes[c].head] == static_cast<int>(p)) best_counts[c] = counts[c];
    }
  }
}

bool GaveUp(TrailProgram::Status status) {
  return status == TrailProgram::Status::kStopped || status == TrailProgram::Status::kTimeLimit ||
         status == TrailProgram::Status::kMemoryBudget;
}

SolverOutcome InterruptedOutcome(TrailProgram::Status status) {
  switch (status) {
    case TrailProgram::Status::kStopped:
      return SolverOutcome::kStopped;
    case TrailProgram::Status::kMemoryBudget:
      return SolverOutcome::kMemoryBudget;
    default:
      return SolverOutcome::kTimeLimit;
  }
}

// Lists every class multiset of the proven longest length and adds up the
// chains of each. Counting cut short, by a stop, the clock, the memory cap
// or memory that runs out, leaves a lower bound and the proven chain as it
// is; since that chain is itself a longest chain, the bound is at least 1.
void CountLongest(const TrailFrame& frame, TrailProgram& program, const SolverOptions& options,
                  const RunControl& control, SolverResult& result) {
  const ClassGraph& graph = frame.graph;
  const int trail_length = result.length - frame.FixedWords();
  if (trail_length == 0) {
    // The fixed first and last words alone: one chain.
    result.count_state = CountState::kExact;
    result.count = std::to_string(1);
    return;
  }
  mpz_class total = 0;
  std::size_t nodes = 0;
  bool complete = false;
  bool chains_cut_short = false;
  const SolveLimits limits = control.Limits();
  // Between the rows of a determinant the clock is read every time: a row
  // takes up to milliseconds.
  const std::function<bool()> chains_go_on = [&] { return !limits.Reached(); };
  // Counting starts with a report of its own: the first multiset may take
  // minutes to count.
  control.Report(SolverPhase::kCounting, result);
  try {
    // The search's own copies of the program may have left no room for
    // the enumeration's.
    if (!control.OverMemoryNow()) {
      complete = program.EnumerateLength(
          trail_length,
          [&](const ClassCounts& counts) {
            if (chains_cut_short) return;
            const std::optional<mpz_class> chains = CountChains(graph, counts, chains_go_on, frame.Anchor());
            if (!chains) {
              chains_cut_short = true;
              return;
            }
            total += *chains;
            control.Counted(*chains);
            ++result.multisets;
            control.Report(SolverPhase::kCounting, result);
          },
          [&] {
            // The clock and the memory are read every 64 nodes only; a node
            // takes microseconds.
            if (++nodes % 64 == 0 && limits.Reached()) return false;
            return !chains_cut_short && !control.StopRequested() &&
                   (options.max_multisets == 0 || result.multisets < options.max_multisets);
          });
    }
  } catch (const std::bad_alloc&) {
    complete = false;
  }
  complete = complete && !chains_cut_short;
  if (!complete && total < 1) total = 1;
  result.over_memory_budget = !complete && !control.StopRequested() && control.OverMemory();
  result.count_state = complete ? CountState::kExact : CountState::kLowerBound;
  result.count = total.get_str();
  control.Report(SolverPhase::kCounting, result);
}

SolverResult Solve(const std::vector<std::string>& items, const SolverOptions& options, SolveExchange* exchange) {
  const RunControl control(options, exchange);
  SolverResult result;
  result.memory_budget_bytes = options.memory_budget_bytes;
  const SolveLimits limits = control.Limits();
  // A run that cannot hold its classes and its program within the cap has
  // nothing to show for itself, not even a bound worth the name.
  const auto cannot_start = [&] { return MemoryBudgetExceeded(options.memory_budget_bytes); };
  if (control.OverMemoryNow()) throw cannot_start();
  result.conditioned = !options.conditions.empty();
  result.conflict = FindConditionConflict(items, options.rules, options.conditions);
  if (result.conflict != ConditionConflict::kNone) {
    // No chain can meet the conditions, and that is proven.
    if (options.count) result.count_state = CountState::kExact;
    result.elapsed_seconds = control.Elapsed();
    return result;
  }
  const TrailFrame frame =
      BuildTrailFrame(items, options.rules, options.conditions, [&] { return !limits.ReachedUnhooked(); });
  const int item_count = static_cast<int>(items.size());
  if (exchange != nullptr) exchange->ListRead();  // `items` must not be read from here on
  const ClassGraph& graph = frame.graph;
  const int fixed = frame.FixedWords();
  if (limits.Reached()) {
    if (!control.StopRequested() && control.OverMemory()) throw cannot_start();
    // The graph may be incomplete: only the length of the list bounds the
    // chain.
    result.outcome = control.CutShortOutcome();
    result.upper_bound = item_count;
    result.elapsed_seconds = control.Elapsed();
    return result;
  }
  int linking_items = 0;
  for (const ChainClass& cls : graph.classes) linking_items += cls.capacity();
  result.upper_bound = linking_items + fixed;

  TrailProgram program(graph, limits);
  if (!program.loaded() && !control.StopRequested() && control.OverMemory()) throw cannot_start();
  if (frame.start_node >= 0) program.FixStart(frame.start_node);
  if (frame.end_node >= 0) program.FixEnd(frame.end_node);
  // Lengths below are the chain's, the fixed words included; the program's
  // are the trail's.
  int best_length = 0;
  ClassCounts best_counts(graph.classes.size(), 0);
  // A chain needs two items, so the first solve asks for two at least; each
  // later one for more than the longest chain found so far.
  int target = std::max(0, 2 - fixed);
  bool proven = false;
  bool cuts_cut_short = false;
  while (!proven) {
    if (control.StopRequested()) {
      result.outcome = SolverOutcome::kStopped;
      break;
    }
    if (control.OverMemoryNow()) {
      result.outcome = SolverOutcome::kMemoryBudget;
      break;
    }
    if (control.OutOfTime()) {
      result.outcome = SolverOutcome::kTimeLimit;
      break;
    }
    if (target + fixed > result.upper_bound) {
      proven = true;
      break;
    }
    program.SetLength(target, linking_items);
    const TrailProgram::Solution solution = program.Solve();
    ++result.solves;
    if (solution.has_counts) {
      const int before = best_length;
      KeepLongestPiece(frame, solution.counts, best_length, best_counts);
      if (best_length > before) control.KeepChain(frame, best_counts);
    }
    const auto chain_bound = [&] { return static_cast<int>(std::floor(solution.bound + 1e-6)) + fixed; };
    switch (solution.status) {
      case TrailProgram::Status::kInfeasible:
        result.upper_bound = target - 1 + fixed;
        proven = true;
        break;
      case TrailProgram::Status::kOptimal:
        result.upper_bound = std::min(result.upper_bound, chain_bound());
        if (!OneTrailThrough(graph, solution.counts, program.anchor()) &&
            !CountPieces(graph, solution.counts).empty()) {
          if (program.AddConnectivityCuts(solution.counts, solution.start) < 0) {
            result.outcome = control.CutShortOutcome();
            cuts_cut_short = true;
          } else {
            ++result.rounds;
          }
        }
        break;
      case TrailProgram::Status::kStopped:
      case TrailProgram::Status::kTimeLimit:
      case TrailProgram::Status::kMemoryBudget:
        if (solution.has_bound) result.upper_bound = std::min(result.upper_bound, chain_bound());
        result.outcome = InterruptedOutcome(solution.status);
        break;
    }
    if (best_length >= result.upper_bound) proven = true;
    result.length = best_length >= 2 ? best_length : 0;
    control.Report(SolverPhase::kSearching, result);
    if ((GaveUp(solution.status) || cuts_cut_short) && !proven) break;
    target = std::max(target, best_length + 1 - fixed);
  }
  if (proven) {
    result.outcome = SolverOutcome::kProven;
    result.upper_bound = best_length >= 2 ? best_length : 0;
  }
  result.over_memory_budget = result.outcome == SolverOutcome::kMemoryBudget;
  result.length = best_length >= 2 ? best_length : 0;
  if (result.length > 0) result.chain = frame.Chain(best_counts);
  if (options.count && proven) {
    if (result.length == 0) {
      result.count_state = CountState::kExact;
    } else {
      CountLongest(frame, program, options, control, result);
    }
  }
  result.elapsed_seconds = control.Elapsed();
  return result;
}

SolverResult SolveOnThisThread(const std::vector<std::string>& items, const SolverOptions& options,
                               SolveExchange* exchange) {
  try {
    return Solve(items, options, exchange);
  } catch (const CoinError& error) {
    throw std::runtime_error("CBC: " + error.message());
  }
}

}  // namespace

SolverResult SolveLongestChain(const std::vector<std::string>& items, const SolverOptions& options) {
  const bool can_be_cut_short = options.stop != nullptr || options.time_limit_seconds > 0;
  if (options.abandoned == nullptr || !can_be_cut_short) return SolveOnThisThread(items, options, nullptr);
  const Clock::time_point started = Clock::now();
  // The thread may outlive this call: it owns its copy of the options and
  // shares the exchange; it reads the caller's list only while it cannot
  // be given up on (SolveExchange::ListRead).
  auto exchange = std::make_shared<SolveExchange>();
  SolverOptions own = options;
  own.stop = &exchange->stop();
  own.progress = nullptr;
  own.abandoned = nullptr;
  std::thread solving([exchange, own = std::move(own), list = &items] {
    try {
      exchange->Finish(SolveOnThisThread(*list, own, exchange.get()));
    } catch (...) {
      exchange->Fail(std::current_exception());
    }
    exchange->finished()->store(true);
  });
  SolverResult result;
  bool given_up = false;
  try {
    given_up = exchange->Await(options, started, items.size(), result);
  } catch (...) {
    // The search's own failure, rethrown once its thread was done.
    solving.join();
    throw;
  }
  if (given_up) {
    options.abandoned->Adopt(std::move(solving), exchange->finished());
  } else {
    solving.join();
  }
  return result;
}

}  // namespace kototsuna
