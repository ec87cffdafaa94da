// The integer program behind the solver, kept on COIN-OR CBC.
#pragma once

#include <gmpxx.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/resident_memory.h"
#include "solver/class_components.h"
#include "solver/class_graph.h"
#include "solver/walk_estimate.h"

class CbcModel;
class OsiClpSolverInterface;

namespace kototsuna {

// The relaxation of "one trail through the class multigraph" that the
// solver tightens round by round:
//
//   x_c ∈ {0..n_c}  words of class c used          maximise Σ x_c
//   s_v, e_v ∈ {0,1}  the trail starts / ends at v  Σ s = Σ e = 1
//   out_x(v) − in_x(v) = s_v − e_v at every node    (flow balance)
//   lo ≤ Σ x_c ≤ hi                                 (SetLength)
//
// Balance alone also allows separate closed pieces beside the trail. When a
// solution falls apart, AddConnectivityCuts forbids each piece S that does
// not hold the start from standing alone again: for every arc a used inside
// S, y_a ≤ x(arcs entering S) + Σ_{v∈S} s_v, with y_a ∈ [0,1] tied to x_a
// by x_a ≤ n_a·y_a (so x_a ≥ 1 forces y_a > 0) and y_a ≤ x_a. A real trail
// meets every such cut with y_a = min(1, x_a): it enters S, or starts in it.
// The right-hand side is a column z_S of its own, y_a ≤ z_S ≤ x(entering S)
// + Σ s, which the cuts of S share.
//
//   Example: loops か→か and さ→さ, one word each. Balance allows using
//   both (two separate pieces, Σx = 2). Say the start is か: the piece {さ}
//   does not hold it, so the cut y(さ→さ) ≤ s_さ is added (no arc enters
//   {さ}). The next solution may start at さ and leave {か} alone; the cut
//   y(か→か) ≤ s_か follows, and with one start only one loop is left:
//   Σx = 1 in the third round, which is then proven.
//
// EnumerateLength then lists every multiset of the proven length.
//
// Conditions on the chain become bounds: a class's words that every chain
// must use are its x_c's lower bound, and a trail that must start or end
// at a node has that s_v or e_v fixed at 1 (FixStart, FixEnd). A solution
// is then one trail only when its single piece holds that node
// (`anchor()`); a closed piece elsewhere is cut off like any other.

// A run's cap on its resident memory, as the limits' checks see it. Reading
// the figure costs a kernel file's read, a few microseconds, while the
// checks come at every simplex iteration, so it is read at most once a
// millisecond; once over the cap, the run stays over it, so that every
// check after the one that saw it gives up too.
class ResidentWatch {
 public:
  explicit ResidentWatch(ResidentCap cap) : cap_(cap) {}

  // Reads the figure when a millisecond has passed since the last reading.
  // Safe to call from several threads (the samplers'): two may read at
  // once, which costs a reading and nothing else.
  bool Exceeded() {
    if (exceeded_.load(std::memory_order_relaxed)) return true;
    const std::chrono::steady_clock::rep now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (now - last_read_.load(std::memory_order_relaxed) < kReadEvery) return false;
    last_read_.store(now, std::memory_order_relaxed);
    if (cap_.Exceeded()) exceeded_.store(true, std::memory_order_relaxed);
    return exceeded_.load(std::memory_order_relaxed);
  }
  // Reads the figure now, for the checks between the run's steps.
  bool ExceededNow() {
    last_read_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    if (cap_.Exceeded()) exceeded_.store(true, std::memory_order_relaxed);
    return exceeded_.load(std::memory_order_relaxed);
  }
  // Whether a reading has found the run over its cap, without a new one.
  bool WasExceeded() const { return exceeded_.load(std::memory_order_relaxed); }

 private:
  static constexpr std::chrono::steady_clock::rep kReadEvery =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(1)).count();

  ResidentCap cap_;
  // steady_clock ticks of the last reading.
  std::atomic<std::chrono::steady_clock::rep> last_read_{std::numeric_limits<std::chrono::steady_clock::rep>::min() / 2};
  std::atomic<bool> exceeded_{false};
};

// When every solve of a run must give up: the caller's stop flag, a
// deadline on the steady clock, and a cap on the process's resident memory.
struct SolveLimits {
  const std::atomic<bool>* stop = nullptr;
  bool has_deadline = false;
  std::chrono::steady_clock::time_point deadline;
  // Shared by every copy of the limits, so that one reading serves them all.
  std::shared_ptr<ResidentWatch> memory;
  // Called at every check before the flag is read, when set: a test sets
  // the flag from here to land a stop at a chosen check.
  std::function<void()> at_check;

  bool StopRequested() const { return stop != nullptr && stop->load(std::memory_order_relaxed); }
  bool OverMemory() const { return memory != nullptr && memory->WasExceeded(); }
  bool Reached() const {
    if (at_check) at_check();
    return ReachedUnhooked();
  }
  // The same without `at_check`, for the checks made while the caller's
  // list is still being read.
  bool ReachedUnhooked() const {
    return StopRequested() || (has_deadline && std::chrono::steady_clock::now() >= deadline) ||
           (memory != nullptr && memory->Exceeded());
  }
};

class TrailProgram {
 public:
  enum class Status { kOptimal, kInfeasible, kStopped, kTimeLimit, kMemoryBudget };
  struct Solution {
    Status status = Status::kInfeasible;
    bool has_counts = false;  // an integer solution is in `counts`
    ClassCounts counts;
    int start = -1;    // the node with s_v = 1
    double bound = 0;  // no solution has a larger Σx (when known)
    bool has_bound = false;
  };

  struct Interrupt;  // the limits, as the solver's copies of the program see them

  // Every linear solve of the program, CBC's included, gives up within a
  // simplex iteration or a factorization once `limits` are reached; the
  // solves of a large list can run for minutes between CBC's own checks.
  TrailProgram(const ClassGraph& graph, const SolveLimits& limits);
  ~TrailProgram();
  TrailProgram(const TrailProgram&) = delete;
  TrailProgram& operator=(const TrailProgram&) = delete;

  void SetLength(int lo, int hi);
  // The limits from now on (counting may bring a nearer deadline).
  void SetLimits(const SolveLimits& limits);
  // The trail starts / ends at node `v`.
  void FixStart(int v);
  void FixEnd(int v);
  // The node every trail passes through by the fixed start or end (the
  // start when both are fixed), or -1.
  int anchor() const { return forced_start_ >= 0 ? forced_start_ : forced_end_; }
  // Cuts off every piece of `counts` that does not hold `start`; returns
  // how many cuts were added, or -1 when the limits were reached first (the
  // program is then only good for reading what was found before).
  int AddConnectivityCuts(const ClassCounts& counts, int start);
  // Solves to optimality, or until the limits are reached (kStopped when
  // the stop flag is set, else kMemoryBudget when the memory cap was
  // exceeded, else kTimeLimit).
  Solution Solve();
  // False when the limits were reached while the program was being built:
  // then it holds nothing to solve.
  bool loaded() const { return loaded_; }

  // Calls `found` once for every class multiset of exactly `length` words
  // that is one connected trail, as long as `keep_going` says yes (asked at
  // every node, and the limits within each linear solve). Returns true when
  // every multiset was seen. Uses the
  // connectivity cuts added so far; the program itself is left unchanged.
  //
  // Rather than one integer program per multiset, this is a branch and
  // bound of its own over the linear relaxation, which lists every integer
  // point instead of stopping at the first: a node whose relaxation cannot
  // reach `length` words is dropped, reduced costs fix every class whose
  // change would cost more than the slack above `length`, and the remaining
  // classes are branched on one value at a time, so the children never
  // share a multiset.
  //
  // With `within`, only the multisets of that component are listed: every
  // other class is held at zero and the trail starts and ends in it.
  bool EnumerateLength(int length, const std::function<void(const ClassCounts&)>& found,
                       const std::function<bool()>& keep_going, const ClassComponent* within = nullptr);

  // Samples the sum of `value` over every multiset EnumerateLength would
  // list, without listing them: stochastic enumeration of its tree
  // (SampleTreeSum) keeping `budget` nodes a level, seeded by `seed` so that
  // a list always gives the same sample, each node's children being those
  // whose relaxation reaches `length`. Nothing when `keep_going` said no
  // (asked at every node, as EnumerateLength does) or `value` gave nothing.
  std::optional<TreeSample> SampleLength(int length,
                                         const std::function<std::optional<mpz_class>(const ClassCounts&)>& value,
                                         const std::function<bool()>& keep_going, long budget, std::uint64_t seed,
                                         const ClassComponent* within = nullptr);

  // SampleLength's samples on a copy of the program of their own, whose
  // linear solves read the limits through their own interrupt: samplers
  // made from one program can each sample on a thread of its own at once.
  // The program is read only while one is made (MakeSampler, on the
  // program's thread), and `value` and `keep_going` are called on the
  // sampling thread.
  class LengthSampler {
   public:
    ~LengthSampler();
    std::optional<TreeSample> Sample(const std::function<std::optional<mpz_class>(const ClassCounts&)>& value,
                                     const std::function<bool()>& keep_going, long budget, std::uint64_t seed);

   private:
    friend class TrailProgram;
    struct State;
    explicit LengthSampler(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
  };
  // Nothing when the program was not loaded.
  std::unique_ptr<LengthSampler> MakeSampler(int length, const ClassComponent* within = nullptr) const;

 private:
  int XColumn(int c) const { return c; }
  int StartColumn(int v) const { return class_count_ + v; }
  int EndColumn(int v) const { return class_count_ + node_count_ + v; }
  // What cuts gather before they are added (trail_program.cpp).
  struct CutRows;

  // CLP's settings for the network the balance rows make.
  void TuneSimplex();
  // y_c, made on first use with its ties to x_c in `cuts`.
  int UsedColumn(int c, CutRows& cuts);
  // Cuts off the piece of `counts` over `piece` (the nodes, marked in
  // `inside`); returns the cuts added.
  int CutPiece(const ClassCounts& counts, const std::vector<int>& piece, const std::vector<bool>& inside,
               CutRows& cuts);
  // Which of the limits a solve that gave up was reached by.
  Status CutShortStatus() const;
  // A solve that gave up, with the bound that still holds when known.
  Solution CutShort(std::optional<double> bound) const;
  // CBC's branch and bound from the relaxation at hand, whose optimum is
  // `relaxation_bound` and not integral.
  Solution BranchAndBound(double relaxation_bound);
  // Quiet, held to the limits, and without strong branching.
  void PrepareBranchAndBound(CbcModel& model) const;
  // What a branch and bound that has run hands over.
  Solution BranchAndBoundResult(CbcModel& model, double relaxation_bound) const;
  // The class counts and the start of a solution's column values.
  ClassCounts RoundedCounts(const double* values) const;
  int StartIn(const double* values) const;
  // A continuous copy of the program for EnumerateLength, held to
  // `within` when that is given.
  std::unique_ptr<OsiClpSolverInterface> EnumerationCopy(const ClassComponent* within) const;
  // Takes the relaxation's optimum as the solution when it is integral.
  bool IntegralRelaxation(Solution& solution) const;

  const ClassGraph& graph_;
  SolveLimits limits_;
  std::shared_ptr<Interrupt> interrupt_;  // shared with the solver's copies
  int class_count_;
  int node_count_;
  int length_row_ = 0;
  std::unique_ptr<OsiClpSolverInterface> lp_;
  bool loaded_ = false;           // false when the limits were reached while building
  std::vector<int> used_column_;  // y_c, created on first use
  int forced_start_ = -1;
  int forced_end_ = -1;
};

// Whether `counts` are one trail through `anchor` (any node when it is -1):
// one piece, holding it; no arcs at all make the empty trail at the
// anchor.
bool OneTrailThrough(const ClassGraph& graph, const ClassCounts& counts, int anchor);

}  // namespace kototsuna
