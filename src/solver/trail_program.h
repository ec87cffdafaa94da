// The integer program behind the solver, kept on COIN-OR CBC.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "solver/class_graph.h"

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
//
//   Example: arcs か→か and さ→さ, one word each. Balance allows using both
//   (two separate loops, Σx = 2). The piece {さ} does not hold the start
//   (say か), so the cut y(さ→さ) ≤ s_さ is added; now Σx = 2 is impossible
//   and the next solution is one loop, length 1.
//
// AddNoGood removes one class multiset once the length is fixed, so that
// every longest multiset can be listed in turn.
class TrailProgram {
 public:
  enum class Status { kOptimal, kInfeasible, kStopped, kTimeLimit };
  struct Solution {
    Status status = Status::kInfeasible;
    bool has_counts = false;  // an integer solution is in `counts`
    ClassCounts counts;
    int start = -1;           // the node with s_v = 1
    double bound = 0;         // no solution has a larger Σx (when known)
    bool has_bound = false;
  };

  explicit TrailProgram(const ClassGraph& graph);
  ~TrailProgram();
  TrailProgram(const TrailProgram&) = delete;
  TrailProgram& operator=(const TrailProgram&) = delete;

  void SetLength(int lo, int hi);
  // Cuts off every piece of `counts` that does not hold `start`; returns
  // how many cuts were added.
  int AddConnectivityCuts(const ClassCounts& counts, int start);
  // Cuts off `counts` while Σx is fixed: some class must then be used more
  // often. Returns false when no class can be (no other multiset exists).
  bool AddNoGood(const ClassCounts& counts);
  // Solves to optimality, within `seconds` (0: no limit), stopping early
  // when `stop` is set.
  Solution Solve(double seconds, const std::atomic<bool>* stop);

 private:
  int XColumn(int c) const { return c; }
  int StartColumn(int v) const { return class_count_ + v; }
  int EndColumn(int v) const { return class_count_ + node_count_ + v; }
  int UsedColumn(int c);                  // y_c, created on first use
  int AtLeastColumn(int c, int k);        // u = 1 only if x_c ≥ k

  const ClassGraph& graph_;
  int class_count_;
  int node_count_;
  int length_row_ = 0;
  std::unique_ptr<OsiClpSolverInterface> lp_;
  std::vector<int> used_column_;
  std::map<std::pair<int, int>, int> at_least_column_;
};

}  // namespace kototsuna
