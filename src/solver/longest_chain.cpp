// The solver's rounds: search with connectivity cuts, then count.
#include "solver/longest_chain.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include <CoinError.hpp>

#ifdef __linux__
#include <sched.h>
#endif

#include "engine/memory_budget.h"
#include "solver/abandoned_solves.h"
#include "solver/alike_components.h"
#include "solver/chain_count.h"
#include "solver/class_components.h"
#include "solver/class_graph.h"
#include "solver/solve_exchange.h"
#include "solver/trail_frame.h"
#include "solver/trail_program.h"
#include "solver/walk_estimate.h"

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
  bool HasLimit() const { return deadline_.has_value(); }
  bool OutOfTime() const { return HasLimit() && Clock::now() >= *deadline_; }
  // Counting begins: its own limit, when it has one, joins the run's.
  void StartCounting() {
    if (options_.count_time_limit_seconds <= 0) return;
    const Clock::time_point ends = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(options_.count_time_limit_seconds));
    deadline_ = deadline_ ? std::min(*deadline_, ends) : ends;
  }
  // What is left of the time limit (with one).
  Clock::duration TimeLeft() const { return std::max(Clock::duration::zero(), *deadline_ - Clock::now()); }
  // A quarter of the way from now to the time limit (with one).
  Clock::time_point QuarterTimeLeft() const { return Clock::now() + TimeLeft() / 4; }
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
    if (HasLimit()) limits.deadline = *deadline_;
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
  static std::optional<Clock::time_point> RunDeadline(const SolverOptions& options, Clock::time_point started) {
    if (options.time_limit_seconds <= 0) return std::nullopt;
    return started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.time_limit_seconds));
  }

  const SolverOptions& options_;
  SolveExchange* exchange_;
  Clock::time_point started_;
  std::optional<Clock::time_point> deadline_ = RunDeadline(options_, started_);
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

// The components that can hold a longest trail meeting the conditions:
// those with `trail_length` words at least, and of them only the one with
// the anchor and the one with every required class, when there are such.
std::vector<int> ComponentsToCount(const TrailFrame& frame, const std::vector<ClassComponent>& components,
                                   int trail_length) {
  std::vector<int> chosen;
  for (std::size_t k = 0; k < components.size(); ++k) {
    const ClassComponent& component = components[k];
    if (component.words < trail_length) continue;
    if (frame.conditioned && !frame.PieceMeetsConditions(component.nodes)) continue;
    chosen.push_back(static_cast<int>(k));
  }
  return chosen;
}

// What counting works on: the proven length's trail, the program, the
// components and, of the alike ones, the groups whose representatives are
// listed or sampled.
struct CountingParts {
  const TrailFrame& frame;
  TrailProgram& program;
  const RunControl& control;
  int trail_length;
  std::vector<ClassComponent> components;
  std::vector<AlikeComponents> groups;

  // The component a group's multisets are listed in; none when the graph
  // is one component.
  const ClassComponent* Within(const AlikeComponents& group) const {
    return components.size() > 1 ? &components[group.representative] : nullptr;
  }
};

// How far the listing went: the chains of every multiset it met, and the
// groups it finished (the first ones) with their chains.
struct Listing {
  mpz_class total = 0;
  bool complete = false;
  std::size_t listed_groups = 0;
  mpz_class listed_total = 0;
};

// The independent samples of a round: their spread is the error stated
// with its estimate. The last round goes on with more while time is left.
constexpr int kSampleBatches = 5;
// The first round's budget, doubled round after round while there is time.
constexpr long kFirstBudget = 2;
// A level of a sample holds `budget` paths of up to one step a class; this
// many steps at most, whatever the time allows.
constexpr long kMostHeldSteps = 1L << 23;
// The z of the stated factor (RepeatedEstimate::Factor), and the least
// factor stated. Samples whose spread is longer-tailed than a log-normal's
// at small budgets, or which nearly all agree because they all miss the
// same rare heavy corner of the tree, fell short of known counts by up to
// 4.5 times at z = 2 (one estimate in fifteen missed) and by up to 1.7
// times under a stated factor of 1.6 or less; with both as here, about one
// estimate in a hundred still misses, mostly at budgets of 8 and 16 (the
// README's table).
constexpr double kStatedSpreads = 3.0;
constexpr double kLeastStatedFactor = 2.0;
// A round at twice the budget takes about twice as long for as many
// samples. It is started only while there is time for twice kSampleBatches
// of its samples (4.4 times this round's time, with a margin), so that the
// last round, which takes more samples until the time is up, rests on ten
// or so: Cox's interval holds its level from about ten samples on, and at
// five it is wider than at half the budget with ten.
constexpr double kNextRoundRoom = 4.4;

// A sampler for every group a sample estimates, for one thread.
using GroupSamplers = std::vector<std::unique_ptr<TrailProgram::LengthSampler>>;

// One estimate of the whole count: the listed groups' exact chains plus
// one sample (seeded by `round` and `batch`) of every group left, and
// whether those samples met every node. Nothing when cut short.
struct SampledTotal {
  mpq_class total;
  bool exhaustive = true;
};
std::optional<SampledTotal> SampleTotal(const CountingParts& parts, std::uint64_t seed, const Listing& listing,
                                        GroupSamplers& samplers, long budget, int round, int batch) {
  const RunControl& control = parts.control;
  const SolveLimits limits = control.Limits();
  const std::function<bool()> chains_go_on = [&] { return !limits.Reached(); };
  const std::function<std::optional<mpz_class>(const ClassCounts&)> chains = [&](const ClassCounts& counts) {
    return CountChains(parts.frame.graph, counts, chains_go_on, parts.frame.Anchor());
  };
  std::size_t nodes = 0;
  // A node takes a few linear solves: the clock and the memory are read
  // every 16 of them.
  const std::function<bool()> keep_going = [&] {
    return !(++nodes % 16 == 0 && limits.Reached()) && !control.StopRequested();
  };
  SampledTotal sampled{mpq_class(listing.listed_total)};
  for (std::size_t g = listing.listed_groups; g < parts.groups.size(); ++g) {
    const std::optional<TreeSample> part = samplers[g - listing.listed_groups]->Sample(
        chains, keep_going, budget,
        SampleSeed(seed, g, static_cast<std::uint64_t>(round), static_cast<std::uint64_t>(batch)));
    if (!part) return std::nullopt;
    sampled.total += part->sum * parts.groups[g].copies;
    sampled.exhaustive = sampled.exhaustive && part->exhaustive;
  }
  return sampled;
}

// The samples of one budget. Exhaustive samples are the count itself, so
// one of them is enough.
struct SampleRound {
  RepeatedEstimate totals;
  bool exhaustive = true;
  int round = 0;
  long budget = 0;
};

// Adds samples to `samples` until it holds `batches` (or an exhaustive
// one), one thread for each entry of `samplers`, the samples numbered in
// the order they are handed out; false when one was cut short (a sample
// finished after it still counts). The samples are added in their order,
// so that the estimate does not depend on which thread finished first.
bool SampleUpTo(const CountingParts& parts, std::uint64_t seed, const Listing& listing, int batches,
                std::vector<GroupSamplers>& samplers, SampleRound& samples) {
  std::mutex guard;
  int next = samples.totals.size();
  bool cut_short = false;
  bool met_every_node = samples.totals.size() > 0 && samples.exhaustive;
  std::map<int, SampledTotal> finished;
  // What a sample threw, thrown again on the calling thread once every
  // thread has ended.
  std::exception_ptr first_failure;
  const auto draw = [&](GroupSamplers& mine) {
    for (;;) {
      int batch = 0;
      {
        const std::lock_guard<std::mutex> lock(guard);
        if (cut_short || met_every_node || next >= batches) return;
        batch = next++;
      }
      std::optional<SampledTotal> sampled;
      std::exception_ptr failure;
      try {
        sampled = SampleTotal(parts, seed, listing, mine, samples.budget, samples.round, batch);
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(guard);
      if (failure != nullptr && first_failure == nullptr) first_failure = failure;
      if (!sampled) {
        cut_short = true;
        return;
      }
      met_every_node = met_every_node || sampled->exhaustive;
      finished.emplace(batch, std::move(*sampled));
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < samplers.size(); ++t) helpers.emplace_back(draw, std::ref(samplers[t]));
  draw(samplers[0]);
  for (std::thread& helper : helpers) helper.join();
  if (first_failure != nullptr) std::rethrow_exception(first_failure);
  // Whether a sample meets every node depends on the tree and the budget,
  // not the seed, so an exhaustive sample comes first; it is the count, and
  // the others beside it add nothing.
  for (auto& [batch, sampled] : finished) {
    samples.totals.Add(sampled.total);
    samples.exhaustive = samples.exhaustive && sampled.exhaustive;
    if (sampled.exhaustive) break;
  }
  return !cut_short;
}

// The cores this process may run on: those of its affinity mask where the
// system tells (a process held to two cores of many should not start a
// thread for each), else the machine's.
int UsableCores() {
#ifdef __linux__
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

// The threads samples are drawn on (SolverOptions::sample_threads), each
// with samplers of its own for the groups left after the listing.
std::vector<GroupSamplers> MakeSamplers(const CountingParts& parts, const SolverOptions& options,
                                        const Listing& listing) {
  constexpr int kMostThreads = 8;
  int threads = options.sample_threads > 0 ? options.sample_threads : UsableCores();
  threads = std::clamp(threads, 1, kMostThreads);
  if (options.at_check) threads = 1;
  // Every sampler holds a copy of the whole program: with many groups left
  // to sample, fewer threads keep those copies to a few dozen.
  constexpr std::size_t kMostCopies = 64;
  const std::size_t groups_left = std::max<std::size_t>(1, parts.groups.size() - listing.listed_groups);
  threads = std::clamp(static_cast<int>(kMostCopies / groups_left), 1, threads);
  std::vector<GroupSamplers> samplers(static_cast<std::size_t>(threads));
  for (GroupSamplers& mine : samplers) {
    for (std::size_t g = listing.listed_groups; g < parts.groups.size(); ++g) {
      std::unique_ptr<TrailProgram::LengthSampler> sampler =
          parts.program.MakeSampler(parts.trail_length, parts.Within(parts.groups[g]));
      if (sampler == nullptr) return {};
      mine.push_back(std::move(sampler));
    }
  }
  return samplers;
}

// max(a / b, b / a) of two positive counts.
double RatioApart(const mpz_class& a, const mpz_class& b) {
  const mpf_class quotient = mpf_class(a, 128) / mpf_class(b, 128);
  const double ratio = quotient.get_d();
  return std::max(ratio, 1 / ratio);
}

// Rounds of kSampleBatches samples whose budget doubles while a round at
// twice the budget still fits the time left (with a time limit), or up to
// options.estimate_budget (without one); with a time limit the last round
// then takes more samples until the time is up. Its estimate
// (RepeatedEstimate) stands, never below the proven bound, with the widest
// of its stated factor, kLeastStatedFactor and how far its estimate moved
// from the round's before: a spread the samples of one round cannot show
// while the budget is still too small for the rare heavy leaves. A stop or the memory cap
// leaves no estimate. Returns the count itself when a round's samples met
// every node.
std::optional<mpz_class> EstimateLongest(const CountingParts& parts, const SolverOptions& options,
                                         const Listing& listing, SolverResult& result) {
  const RunControl& control = parts.control;
  if (!control.HasLimit() && options.estimate_budget <= 0) return std::nullopt;
  const long classes = std::max<long>(1, static_cast<long>(parts.frame.graph.classes.size()));
  long most = std::max(1L, kMostHeldSteps / classes);
  if (!control.HasLimit()) most = std::min(most, options.estimate_budget);
  std::vector<GroupSamplers> samplers = MakeSamplers(parts, options, listing);
  if (samplers.empty()) return std::nullopt;
  SampleRound last;
  double moved = 1;
  for (SampleRound next{{}, true, 0, std::min(kFirstBudget, most)};;
       next = SampleRound{{}, true, next.round + 1, std::min(2 * next.budget, most)}) {
    const Clock::time_point started = Clock::now();
    if (!SampleUpTo(parts, options.estimate_seed, listing, kSampleBatches, samplers, next)) break;
    const Clock::duration took = Clock::now() - started;
    if (last.budget > 0 && last.totals.Estimate() > 0 && next.totals.Estimate() > 0) {
      moved = RatioApart(last.totals.Estimate(), next.totals.Estimate());
    }
    last = std::move(next);
    if (last.exhaustive || last.budget >= most) break;
    if (control.HasLimit() && control.TimeLeft() < took * kNextRoundRoom) break;
  }
  if (last.budget == 0 || control.StopRequested() || control.OverMemory()) return std::nullopt;
  if (last.exhaustive) return last.totals.Estimate();
  // The time left goes to more samples at the last budget; the one the
  // clock cuts short is dropped.
  if (control.HasLimit()) SampleUpTo(parts, options.estimate_seed, listing, INT_MAX, samplers, last);
  if (control.StopRequested() || control.OverMemory()) return std::nullopt;
  // A sample that met nothing worth anything leaves the spread unbounded:
  // no figure at all is better than one with no stated error.
  const double factor = last.totals.Factor(kStatedSpreads);
  if (!std::isfinite(factor)) return std::nullopt;
  mpz_class estimate = last.totals.Estimate();
  if (estimate < listing.total) estimate = listing.total;
  result.estimate = estimate.get_str();
  result.estimate_budget = last.budget;
  result.estimate_samples = last.totals.size();
  result.estimate_factor = std::max({factor, moved, kLeastStatedFactor});
  return std::nullopt;
}

// Lists the multisets of each group in turn, adding the chains of each,
// until the listing's own end (a quarter of the time left, with a time limit) or a
// limit. Cut short, it leaves what it has counted.
void ListLongest(const CountingParts& parts, const SolverOptions& options, SolverResult& result, Listing& listing) {
  const RunControl& control = parts.control;
  const SolveLimits limits = control.Limits();
  // A listing that has not finished in its quarter of the time would add
  // little to its bound in the rest, while the samples need all they get.
  const Clock::time_point listing_ends = control.HasLimit() ? control.QuarterTimeLeft() : Clock::time_point::max();
  // Between the rows of a determinant the clock is read every time: a row
  // takes up to milliseconds.
  const std::function<bool()> chains_go_on = [&] { return !limits.Reached(); };
  std::size_t nodes = 0;
  bool chains_cut_short = false;
  listing.complete = true;
  for (std::size_t g = 0; listing.complete && g < parts.groups.size(); ++g) {
    const AlikeComponents& group = parts.groups[g];
    listing.complete = parts.program.EnumerateLength(
        parts.trail_length,
        [&](const ClassCounts& counts) {
          if (chains_cut_short) return;
          const std::optional<mpz_class> chains =
              CountChains(parts.frame.graph, counts, chains_go_on, parts.frame.Anchor());
          if (!chains) {
            chains_cut_short = true;
            return;
          }
          const mpz_class all_copies = *chains * group.copies;
          listing.total += all_copies;
          control.Counted(all_copies);
          result.multisets += static_cast<std::size_t>(group.copies);
          control.Report(SolverPhase::kCounting, result);
        },
        [&] {
          // The clock and the memory are read every 64 nodes only; a
          // node takes microseconds.
          if (++nodes % 64 == 0 && (limits.Reached() || Clock::now() >= listing_ends)) return false;
          return !chains_cut_short && !control.StopRequested() &&
                 (options.max_multisets == 0 || result.multisets < options.max_multisets);
        },
        parts.Within(group));
    listing.complete = listing.complete && !chains_cut_short;
    if (listing.complete) {
      ++listing.listed_groups;
      listing.listed_total = listing.total;
    }
  }
}

// Lists every class multiset of the proven longest length and adds up the
// chains of each. The multisets are listed component by component, and of
// alike components (the same up to renaming their units) only one, whose
// count stands for each copy. Counting cut short, by a stop, the clock,
// the memory cap or memory that runs out, leaves a lower bound and the
// proven chain as it is; since that chain is itself a longest chain, the
// bound is at least 1. Cut short by the listing's own end, it leaves an
// estimate beside the bound too.
void CountLongest(const TrailFrame& frame, TrailProgram& program, const SolverOptions& options, RunControl& control,
                  SolverResult& result) {
  control.StartCounting();
  program.SetLimits(control.Limits());
  CountingParts parts{frame, program, control, result.length - frame.FixedWords(), {}, {}};
  if (parts.trail_length == 0) {
    // The fixed first and last words alone: one chain.
    result.count_state = CountState::kExact;
    result.count = std::to_string(1);
    return;
  }
  const SolveLimits limits = control.Limits();
  Listing listing;
  bool grouped = false;
  // Counting starts with a report of its own: the first multiset may take
  // minutes to count.
  control.Report(SolverPhase::kCounting, result);
  try {
    // The search's own copies of the program may have left no room for
    // the enumeration's.
    if (!control.OverMemoryNow()) {
      parts.components = ClassComponents(frame.graph);
      std::optional<std::vector<AlikeComponents>> groups =
          GroupAlikeComponents(frame.graph, parts.components,
                               ComponentsToCount(frame, parts.components, parts.trail_length),
                               [&] { return !limits.Reached(); });
      grouped = groups.has_value();
      if (grouped) parts.groups = std::move(*groups);
      if (grouped) ListLongest(parts, options, result, listing);
    }
  } catch (const std::bad_alloc&) {
    listing.complete = false;
  }
  if (!listing.complete && listing.total < 1) listing.total = 1;
  if (!listing.complete && grouped && !limits.Reached()) {
    try {
      const std::optional<mpz_class> exact = EstimateLongest(parts, options, listing, result);
      if (exact) listing = {*exact, true, parts.groups.size(), *exact};
    } catch (const std::bad_alloc&) {
      result.estimate.clear();
    }
  }
  result.over_memory_budget = !listing.complete && !control.StopRequested() && control.OverMemory();
  result.count_state = listing.complete ? CountState::kExact : CountState::kLowerBound;
  result.count = listing.total.get_str();
  control.Report(SolverPhase::kCounting, result);
}

// The longest chain found so far and what the next solve asks for.
// Lengths are the chain's, the fixed words included; the program's are the
// trail's.
struct LongestSoFar {
  int length = 0;
  ClassCounts counts;
  // A chain needs two items, so the first solve asks for two at least; each
  // later one for more than the longest chain found so far.
  int target = 0;
  bool proven = false;
};

// Why the search must end before its next solve; nullopt when it may go on.
std::optional<SolverOutcome> LimitBeforeSolve(const RunControl& control) {
  if (control.StopRequested()) return SolverOutcome::kStopped;
  if (control.OverMemoryNow()) return SolverOutcome::kMemoryBudget;
  if (control.OutOfTime()) return SolverOutcome::kTimeLimit;
  return std::nullopt;
}

// Takes one solve's status into the result's upper bound: an infeasible
// target proves the chain found, an optimum bounds it and, when its counts
// fall apart, has their pieces cut off for the next solve. False when the
// search cannot go on: the solve or the cuts gave up on the limits (the
// result's outcome then says which).
bool TakeStatus(const TrailFrame& frame, TrailProgram& program, const RunControl& control,
                const TrailProgram::Solution& solution, LongestSoFar& best, SolverResult& result) {
  const int fixed = frame.FixedWords();
  const auto chain_bound = [&] { return static_cast<int>(std::floor(solution.bound + 1e-6)) + fixed; };
  switch (solution.status) {
    case TrailProgram::Status::kInfeasible:
      result.upper_bound = best.target - 1 + fixed;
      best.proven = true;
      break;
    case TrailProgram::Status::kOptimal:
      result.upper_bound = std::min(result.upper_bound, chain_bound());
      if (!OneTrailThrough(frame.graph, solution.counts, program.anchor()) &&
          !CountPieces(frame.graph, solution.counts).empty()) {
        if (program.AddConnectivityCuts(solution.counts, solution.start) < 0) {
          result.outcome = control.CutShortOutcome();
          return false;
        }
        ++result.rounds;
      }
      break;
    case TrailProgram::Status::kStopped:
    case TrailProgram::Status::kTimeLimit:
    case TrailProgram::Status::kMemoryBudget:
      if (solution.has_bound) result.upper_bound = std::min(result.upper_bound, chain_bound());
      result.outcome = InterruptedOutcome(solution.status);
      break;
  }
  return !GaveUp(solution.status);
}

// One solve for a trail of `best.target` words or more, of at most
// `linking_items`, reported when done. False when the search must end
// before the chain is proven.
bool SearchRound(const TrailFrame& frame, TrailProgram& program, const RunControl& control, int linking_items,
                 LongestSoFar& best, SolverResult& result) {
  program.SetLength(best.target, linking_items);
  const TrailProgram::Solution solution = program.Solve();
  ++result.solves;
  if (solution.has_counts) {
    const int before = best.length;
    KeepLongestPiece(frame, solution.counts, best.length, best.counts);
    if (best.length > before) control.KeepChain(frame, best.counts);
  }
  const bool goes_on = TakeStatus(frame, program, control, solution, best, result);
  if (best.length >= result.upper_bound) best.proven = true;
  result.length = best.length >= 2 ? best.length : 0;
  control.Report(SolverPhase::kSearching, result);
  if (!goes_on && !best.proven) return false;
  best.target = std::max(best.target, best.length + 1 - frame.FixedWords());
  return true;
}

// Solves round after round, each asking for a longer chain than the last
// found, until no longer one can be or the limits end the search (the
// result's outcome then says why).
LongestSoFar SearchLongest(const TrailFrame& frame, TrailProgram& program, const RunControl& control,
                           int linking_items, SolverResult& result) {
  LongestSoFar best;
  best.counts.assign(frame.graph.classes.size(), 0);
  best.target = std::max(0, 2 - frame.FixedWords());
  while (!best.proven) {
    if (const std::optional<SolverOutcome> limit = LimitBeforeSolve(control)) {
      result.outcome = *limit;
      break;
    }
    if (best.target + frame.FixedWords() > result.upper_bound) {
      best.proven = true;
      break;
    }
    if (!SearchRound(frame, program, control, linking_items, best, result)) break;
  }
  return best;
}

// The result of a search that has ended: its outcome and chain, and the
// count when it was asked for and the length is proven.
void FinishSearch(const TrailFrame& frame, TrailProgram& program, const SolverOptions& options, RunControl& control,
                  const LongestSoFar& best, SolverResult& result) {
  if (best.proven) {
    result.outcome = SolverOutcome::kProven;
    result.upper_bound = best.length >= 2 ? best.length : 0;
  }
  result.over_memory_budget = result.outcome == SolverOutcome::kMemoryBudget;
  result.length = best.length >= 2 ? best.length : 0;
  if (result.length > 0) result.chain = frame.Chain(best.counts);
  if (options.count && best.proven) {
    if (result.length == 0) {
      result.count_state = CountState::kExact;
    } else {
      CountLongest(frame, program, options, control, result);
    }
  }
}

// A run that cannot hold its classes and its program within the cap has
// nothing to show for itself, not even a bound worth the name.
MemoryBudgetExceeded CannotStart(const SolverOptions& options) {
  return MemoryBudgetExceeded(options.memory_budget_bytes);
}

// Settles a run whose conditions rule every chain out before any search:
// that is proven at once. False when the conditions leave chains to look
// for.
bool SettledByConflict(const std::vector<std::string>& items, const SolverOptions& options,
                       const RunControl& control, SolverResult& result) {
  result.conditioned = !options.conditions.empty();
  result.conflict = FindConditionConflict(items, options.rules, options.conditions);
  if (result.conflict == ConditionConflict::kNone) return false;
  if (options.count) result.count_state = CountState::kExact;
  result.elapsed_seconds = control.Elapsed();
  return true;
}

// Reads the list into its trail frame; nullopt when the limits were
// reached meanwhile, the result then cut short with only the list's length
// as its bound, as the graph may be incomplete.
std::optional<TrailFrame> ReadList(const std::vector<std::string>& items, const SolverOptions& options,
                                   const RunControl& control, SolveExchange* exchange, SolverResult& result) {
  const SolveLimits limits = control.Limits();
  TrailFrame frame =
      BuildTrailFrame(items, options.rules, options.conditions, [&] { return !limits.ReachedUnhooked(); });
  assert(items.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()));
  const int item_count = static_cast<int>(items.size());
  if (exchange != nullptr) exchange->ListRead();  // `items` must not be read from here on
  if (!limits.Reached()) return frame;
  if (!control.StopRequested() && control.OverMemory()) throw CannotStart(options);
  result.outcome = control.CutShortOutcome();
  result.upper_bound = item_count;
  result.elapsed_seconds = control.Elapsed();
  return std::nullopt;
}

SolverResult Solve(const std::vector<std::string>& items, const SolverOptions& options, SolveExchange* exchange) {
  RunControl control(options, exchange);
  SolverResult result;
  result.memory_budget_bytes = options.memory_budget_bytes;
  if (control.OverMemoryNow()) throw CannotStart(options);
  if (SettledByConflict(items, options, control, result)) return result;
  const std::optional<TrailFrame> frame = ReadList(items, options, control, exchange, result);
  if (!frame) return result;
  const ClassGraph& graph = frame->graph;
  int linking_items = 0;
  for (const ChainClass& cls : graph.classes) linking_items += cls.capacity();
  result.upper_bound = linking_items + frame->FixedWords();

  TrailProgram program(graph, control.Limits());
  if (!program.loaded() && !control.StopRequested() && control.OverMemory()) throw CannotStart(options);
  if (frame->start_node >= 0) program.FixStart(frame->start_node);
  if (frame->end_node >= 0) program.FixEnd(frame->end_node);
  const LongestSoFar best = SearchLongest(*frame, program, control, linking_items, result);
  FinishSearch(*frame, program, options, control, best, result);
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
