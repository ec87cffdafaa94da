// Building the trail program for CBC and solving it quietly.
#include "solver/trail_program.h"

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <ClpEventHandler.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>
#include <CoinPackedVector.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace kototsuna {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::max();

// Asks CBC to stop at its next check between nodes once the limits are
// reached.
class StopHandler : public CbcEventHandler {
 public:
  explicit StopHandler(const SolveLimits& limits) : limits_(limits) {}
  CbcEventHandler* clone() const override { return new StopHandler(*this); }
  CbcAction event(CbcEvent) override { return limits_.Reached() ? stop : noAction; }

 private:
  SolveLimits limits_;
};

}  // namespace

// Whether a linear solve gave up on the limits since `fired` was last
// cleared. CLP copies its event handler into every copy of the model (CBC's
// included), so the copies share this through the pointer.
struct TrailProgram::Interrupt {
  SolveLimits limits;
  bool fired = false;
  // The branch and bound under way, if any. Once a linear solve gives up,
  // every later one gives up at its first iteration, but CBC would still
  // set each of them up and take it down, node after node, for as long as
  // a second between its checks of the stop handler; its clock, which it
  // reads all through its setup and its strong branching, is run out
  // instead.
  CbcModel* branch_and_bound = nullptr;
};

namespace {

// ln Γ(x) for x > 0. std::lgamma writes the sign of Γ to a global, which
// the samplers' threads would race on; lgamma_r, where there is one, keeps
// it to the caller.
double LogGamma(double x) {
#if defined(__GLIBC__) || defined(__APPLE__)
  int sign = 0;
  return lgamma_r(x, &sign);
#else
  return std::lgamma(x);
#endif
}

// Ends a simplex solve (status 5) once the limits are reached. Only the
// events that come once an iteration or a factorization are answered: the
// others give their answers other meanings.
class LinearStopHandler : public ClpEventHandler {
 public:
  explicit LinearStopHandler(std::shared_ptr<TrailProgram::Interrupt> interrupt) : interrupt_(std::move(interrupt)) {}
  ClpEventHandler* clone() const override { return new LinearStopHandler(*this); }
  int event(Event which) override {
    if (which != endOfIteration && which != endOfFactorization) return -1;
    if (!interrupt_->limits.Reached()) return -1;
    interrupt_->fired = true;
    if (interrupt_->branch_and_bound != nullptr) interrupt_->branch_and_bound->setMaximumSeconds(0.0);
    return 0;
  }

 private:
  std::shared_ptr<TrailProgram::Interrupt> interrupt_;
};

}  // namespace

namespace {

// The program's columns, x_c for each class, then s_v and e_v for each
// node, with their bounds and costs.
struct ColumnBounds {
  std::vector<double> lo;
  std::vector<double> hi;
  std::vector<double> objective;
};

ColumnBounds ColumnBoundsOf(const ClassGraph& graph) {
  const std::size_t classes = graph.classes.size();
  const std::size_t columns = classes + 2 * graph.units.size();
  ColumnBounds bounds{std::vector<double>(columns, 0.0), std::vector<double>(columns, 1.0),
                      std::vector<double>(columns, 0.0)};
  for (std::size_t c = 0; c < classes; ++c) {
    bounds.lo[c] = graph.classes[c].required;
    bounds.hi[c] = graph.classes[c].capacity();
    bounds.objective[c] = -1.0;  // CBC minimises
  }
  return bounds;
}

// The rows: the balance of each node, then Σs = 1, Σe = 1 and the length.
struct RowLayout {
  int starts_row;
  int ends_row;
  int length_row;

  explicit RowLayout(int node_count)
      : starts_row(node_count), ends_row(node_count + 1), length_row(node_count + 2) {}
  int rows() const { return length_row + 1; }
};

// The matrix a column at a time in CLP's own layout: appending
// 200,000-entry rows to a matrix took seconds, between two checks of the
// limits.
struct ColumnMatrix {
  std::vector<CoinBigIndex> column_start{0};
  std::vector<int> row_index;
  std::vector<double> value;

  void Entry(int row, double element) {
    row_index.push_back(row);
    value.push_back(element);
  }
  void EndColumn() { column_start.push_back(static_cast<CoinBigIndex>(row_index.size())); }
};

// The columns in the order of ColumnBoundsOf; nullopt when the limits were
// reached first.
std::optional<ColumnMatrix> BuildMatrix(const ClassGraph& graph, const RowLayout& rows, const SolveLimits& limits) {
  ColumnMatrix matrix;
  const std::size_t classes = graph.classes.size();
  for (std::size_t c = 0; c < classes; ++c) {
    // Hundreds of thousands of classes take a tenth of a second.
    if (c % 8192 == 8191 && limits.Reached()) return std::nullopt;
    const ChainClass& cls = graph.classes[c];
    if (cls.head != cls.tail) {  // a loop leaves and enters its node
      matrix.Entry(cls.head, 1.0);
      matrix.Entry(cls.tail, -1.0);
    }
    matrix.Entry(rows.length_row, 1.0);
    matrix.EndColumn();
  }
  if (limits.Reached()) return std::nullopt;
  const int node_count = static_cast<int>(graph.units.size());
  for (int v = 0; v < node_count; ++v) {
    matrix.Entry(v, -1.0);
    matrix.Entry(rows.starts_row, 1.0);
    matrix.EndColumn();
  }
  for (int v = 0; v < node_count; ++v) {
    matrix.Entry(v, 1.0);
    matrix.Entry(rows.ends_row, 1.0);
    matrix.EndColumn();
  }
  return matrix;
}

}  // namespace

TrailProgram::TrailProgram(const ClassGraph& graph, const SolveLimits& limits)
    : graph_(graph),
      limits_(limits),
      interrupt_(std::make_shared<Interrupt>(Interrupt{limits})),
      class_count_(static_cast<int>(graph.classes.size())),
      node_count_(static_cast<int>(graph.units.size())),
      lp_(std::make_unique<OsiClpSolverInterface>()),
      used_column_(graph.classes.size(), -1) {
  assert(graph.classes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max() / 2));
  assert(graph.units.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max() / 4));
  const RowLayout rows(node_count_);
  length_row_ = rows.length_row;
  const std::optional<ColumnMatrix> matrix = BuildMatrix(graph, rows, limits_);
  // Building and loading take a tenth of a second each on a large list;
  // once the limits are reached the program is left empty, and Solve,
  // which checks them first, never looks at it.
  if (!matrix || limits_.Reached()) return;
  const ColumnBounds columns = ColumnBoundsOf(graph);
  const int column_count = static_cast<int>(columns.lo.size());
  std::vector<double> row_lo(rows.rows(), 0.0);
  std::vector<double> row_hi(rows.rows(), 0.0);
  row_lo[rows.starts_row] = row_hi[rows.starts_row] = 1.0;
  row_lo[rows.ends_row] = row_hi[rows.ends_row] = 1.0;
  row_hi[rows.length_row] = kInfinity;
  lp_->messageHandler()->setLogLevel(0);
  lp_->loadProblem(column_count, rows.rows(), matrix->column_start.data(), matrix->row_index.data(),
                   matrix->value.data(), columns.lo.data(), columns.hi.data(), columns.objective.data(),
                   row_lo.data(), row_hi.data());
  if (limits_.Reached()) return;
  loaded_ = true;
  for (int j = 0; j < column_count; ++j) lp_->setInteger(j);
  TuneSimplex();
}

void TrailProgram::TuneSimplex() {
  // The balance rows are a network: highly degenerate for the simplex.
  // Perturbing the costs cuts the iterations on the whole dictionary from
  // about 1900 to about 250.
  lp_->getModelPtr()->setPerturbation(50);
  const LinearStopHandler handler(interrupt_);
  lp_->getModelPtr()->passInEventHandler(&handler);
  // CLP's initial solve would presolve and crash the copy CBC starts from,
  // minutes on a large list between two checks of the limits, and catches
  // SIGINT for itself meanwhile; the dual simplex from the basis at hand
  // answers every iteration.
  lp_->setHintParam(OsiDoPresolveInInitial, false, OsiHintDo);
  lp_->setHintParam(OsiDoDualInInitial, true, OsiHintDo);
}

TrailProgram::~TrailProgram() = default;

void TrailProgram::SetLength(int lo, int hi) {
  if (!loaded_) return;
  lp_->setRowLower(length_row_, lo);
  lp_->setRowUpper(length_row_, hi);
}

void TrailProgram::SetLimits(const SolveLimits& limits) {
  limits_ = limits;
  interrupt_->limits = limits;
}

void TrailProgram::FixStart(int v) {
  forced_start_ = v;
  if (loaded_) lp_->setColLower(StartColumn(v), 1.0);
}

void TrailProgram::FixEnd(int v) {
  forced_end_ = v;
  if (loaded_) lp_->setColLower(EndColumn(v), 1.0);
}

bool OneTrailThrough(const ClassGraph& graph, const ClassCounts& counts, int anchor) {
  const std::vector<std::vector<int>> pieces = CountPieces(graph, counts);
  if (pieces.empty()) return anchor >= 0;
  if (pieces.size() != 1) return false;
  return anchor < 0 || std::binary_search(pieces.front().begin(), pieces.front().end(), anchor);
}

// The columns and rows of a round of cuts, gathered to be added at once:
// CLP copies its whole matrix for a row added alone, and thousands of
// pieces took seconds that way. Every new column starts at 0, every row is
// ≤ 0.
struct TrailProgram::CutRows {
  explicit CutRows(int first) : first_new_column(first) {}

  int first_new_column;
  std::vector<double> column_hi;  // of each new column
  std::vector<int> new_used;      // the classes whose y_c is new
  std::vector<CoinBigIndex> row_start{0};
  std::vector<int> row_column;
  std::vector<double> row_value;

  int NewColumn(double hi) {
    column_hi.push_back(hi);
    return first_new_column + static_cast<int>(column_hi.size()) - 1;
  }
  void Entry(int column, double value) {
    row_column.push_back(column);
    row_value.push_back(value);
  }
  void EndRow() { row_start.push_back(static_cast<CoinBigIndex>(row_column.size())); }

  void AddTo(OsiClpSolverInterface& lp) const {
    const int columns = static_cast<int>(column_hi.size());
    if (columns > 0) {
      // Empty columns: their entries are in the rows.
      const std::vector<CoinBigIndex> starts(columns + 1, 0);
      const int no_row = 0;
      const double no_element = 0.0;
      const std::vector<double> lo(columns, 0.0);
      const std::vector<double> objective(columns, 0.0);
      lp.addCols(columns, starts.data(), &no_row, &no_element, lo.data(), column_hi.data(), objective.data());
    }
    const int rows = static_cast<int>(row_start.size()) - 1;
    if (rows > 0) {
      const std::vector<double> lo(rows, -kInfinity);
      const std::vector<double> hi(rows, 0.0);
      lp.addRows(rows, row_start.data(), row_column.data(), row_value.data(), lo.data(), hi.data());
    }
  }
};

int TrailProgram::UsedColumn(int c, CutRows& cuts) {
  if (used_column_[c] >= 0) return used_column_[c];
  const int y = cuts.NewColumn(1.0);
  cuts.new_used.push_back(c);
  used_column_[c] = y;
  cuts.Entry(y, 1.0);  // y − x ≤ 0
  cuts.Entry(XColumn(c), -1.0);
  cuts.EndRow();
  cuts.Entry(XColumn(c), 1.0);  // x − n·y ≤ 0
  cuts.Entry(y, -static_cast<double>(graph_.classes[c].capacity()));
  cuts.EndRow();
  return y;
}

int TrailProgram::CutPiece(const ClassCounts& counts, const std::vector<int>& piece, const std::vector<bool>& inside,
                           CutRows& cuts) {
  // z_S ≤ x(arcs entering S) + Σ_{v∈S} s_v, in a column of its own: the
  // cuts of a piece of thousands of arcs share it instead of each
  // repeating thousands of entries.
  const int z = cuts.NewColumn(kInfinity);
  cuts.Entry(z, 1.0);
  for (int c = 0; c < class_count_; ++c) {
    const ChainClass& cls = graph_.classes[c];
    if (!inside[cls.head] && inside[cls.tail]) cuts.Entry(XColumn(c), -1.0);
  }
  for (const int v : piece) cuts.Entry(StartColumn(v), -1.0);
  cuts.EndRow();
  int added = 0;
  for (int c = 0; c < class_count_; ++c) {
    const ChainClass& cls = graph_.classes[c];
    if (counts[c] <= 0 || !inside[cls.head] || !inside[cls.tail]) continue;
    // y_a − z_S ≤ 0
    cuts.Entry(UsedColumn(c, cuts), 1.0);
    cuts.Entry(z, -1.0);
    cuts.EndRow();
    ++added;
  }
  return added;
}

int TrailProgram::AddConnectivityCuts(const ClassCounts& counts, int start) {
  if (!loaded_) return -1;
  CutRows cuts(lp_->getNumCols());
  int added = 0;
  std::vector<bool> inside(node_count_);
  for (const std::vector<int>& piece : CountPieces(graph_, counts)) {
    // A piece costs a pass over every class: thousands of pieces of a large
    // list take seconds.
    if (limits_.Reached()) {
      for (const int c : cuts.new_used) used_column_[c] = -1;
      return -1;
    }
    std::fill(inside.begin(), inside.end(), false);
    for (const int v : piece) inside[v] = true;
    if (start >= 0 && inside[start]) continue;
    added += CutPiece(counts, piece, inside, cuts);
  }
  cuts.AddTo(*lp_);
  return added;
}

namespace {

// Whether `counts` balance as one open or closed trail and closed pieces
// beside it: what a solve that gave up hands over is checked before it is
// kept.
bool Balanced(const ClassGraph& graph, const ClassCounts& counts) {
  std::vector<long long> balance(graph.units.size(), 0);
  for (std::size_t c = 0; c < graph.classes.size(); ++c) {
    if (counts[c] < 0 || counts[c] > graph.classes[c].capacity()) return false;
    balance[graph.classes[c].head] += counts[c];
    balance[graph.classes[c].tail] -= counts[c];
  }
  int starts = 0;
  int ends = 0;
  for (const long long b : balance) {
    if (b == 1) ++starts;
    if (b == -1) ++ends;
    if (b < -1 || b > 1) return false;
  }
  return starts == ends && starts <= 1;
}

}  // namespace

// The balance rows are a network, so the relaxation's optimum is often
// integral already, and then no integer program can do better. CBC would
// spend seconds on a large list just setting out (copies of the program,
// an object for every integer column) where neither limit is looked at.
bool TrailProgram::IntegralRelaxation(Solution& solution) const {
  const double* values = lp_->getColSolution();
  const int columns = lp_->getNumCols();
  for (int j = 0; j < columns; ++j) {
    if (lp_->isInteger(j) && std::fabs(values[j] - std::round(values[j])) > 1e-9) return false;
  }
  ClassCounts counts = RoundedCounts(values);
  if (!Balanced(graph_, counts)) return false;
  solution.status = Status::kOptimal;
  solution.has_counts = true;
  solution.counts = std::move(counts);
  solution.start = StartIn(values);
  solution.has_bound = true;
  solution.bound = -lp_->getObjValue();
  return true;
}

ClassCounts TrailProgram::RoundedCounts(const double* values) const {
  ClassCounts counts(class_count_);
  for (int c = 0; c < class_count_; ++c) counts[c] = static_cast<int>(std::lround(values[XColumn(c)]));
  return counts;
}

int TrailProgram::StartIn(const double* values) const {
  int start = -1;
  for (int v = 0; v < node_count_; ++v) {
    if (values[StartColumn(v)] > 0.5) start = v;
  }
  return start;
}

TrailProgram::Status TrailProgram::CutShortStatus() const {
  if (limits_.StopRequested()) return Status::kStopped;
  return limits_.OverMemory() ? Status::kMemoryBudget : Status::kTimeLimit;
}

TrailProgram::Solution TrailProgram::CutShort(std::optional<double> bound) const {
  Solution solution;
  solution.status = CutShortStatus();
  if (bound) {
    solution.has_bound = true;
    solution.bound = *bound;
  }
  return solution;
}

namespace {

TrailProgram::Solution Infeasible() {
  TrailProgram::Solution solution;
  solution.status = TrailProgram::Status::kInfeasible;
  solution.has_bound = true;
  solution.bound = -1;
  return solution;
}

}  // namespace

TrailProgram::Solution TrailProgram::Solve() {
  if (!loaded_ || limits_.Reached()) return CutShort(std::nullopt);
  // The relaxation is solved here first, so that CBC starts from its basis
  // and the next round starts from this round's basis. The first solve is a
  // resolve too: from the slack basis, by the dual simplex (see the hints).
  interrupt_->fired = false;
  lp_->resolve();
  if (interrupt_->fired) return CutShort(std::nullopt);
  if (lp_->isProvenPrimalInfeasible()) return Infeasible();
  if (!lp_->isProvenOptimal()) throw std::runtime_error("the linear relaxation could not be solved");
  const double relaxation_bound = -lp_->getObjValue();
  Solution solution;
  if (IntegralRelaxation(solution)) return solution;
  // Cut short from here on, the relaxation's bound still holds. Copying
  // the program for CBC takes a while on a large list.
  if (limits_.Reached()) return CutShort(relaxation_bound);
  return BranchAndBound(relaxation_bound);
}

void TrailProgram::PrepareBranchAndBound(CbcModel& model) const {
  model.setLogLevel(0);
  model.messageHandler()->setLogLevel(0);
  model.solver()->messageHandler()->setLogLevel(0);
  model.setUseElapsedTime(true);
  if (limits_.has_deadline) {
    const double seconds = std::chrono::duration<double>(limits_.deadline - std::chrono::steady_clock::now()).count();
    model.setMaximumSeconds(std::max(1e-3, seconds));
  }
  const StopHandler handler(limits_);
  model.passInEventHandler(&handler);
  // Strong branching solves the whole program again for each candidate,
  // in CLP's own fast loop that never asks the event handler: on a large
  // list that held a stop up for most of a second.
  model.setNumberStrong(0);
  model.setNumberBeforeTrust(0);
}

TrailProgram::Solution TrailProgram::BranchAndBound(double relaxation_bound) {
  CbcModel model(*lp_);
  PrepareBranchAndBound(model);
  model.initialSolve();
  if (interrupt_->fired) return CutShort(relaxation_bound);
  if (model.solver()->isProvenPrimalInfeasible()) return Infeasible();
  // CBC's setup before its first node copies and solves the program again.
  if (limits_.Reached()) return CutShort(relaxation_bound);
  {
    struct Watched {
      Interrupt& interrupt;
      ~Watched() { interrupt.branch_and_bound = nullptr; }
    } watched{*interrupt_};
    interrupt_->branch_and_bound = &model;
    model.branchAndBound();
  }
  return BranchAndBoundResult(model, relaxation_bound);
}

TrailProgram::Solution TrailProgram::BranchAndBoundResult(CbcModel& model, double relaxation_bound) const {
  Solution solution;
  if (model.bestSolution() != nullptr) {
    const double* values = model.bestSolution();
    ClassCounts counts = RoundedCounts(values);
    if (!interrupt_->fired || Balanced(graph_, counts)) {
      solution.has_counts = true;
      solution.counts = std::move(counts);
      solution.start = StartIn(values);
    }
  }
  solution.has_bound = true;
  if (!interrupt_->fired && model.isProvenOptimal() && solution.has_counts) {
    solution.status = Status::kOptimal;
    solution.bound = -model.getObjValue();
    return solution;
  }
  if (!interrupt_->fired && (model.isProvenInfeasible() || (model.isProvenOptimal() && !solution.has_counts))) {
    solution.status = Status::kInfeasible;
    solution.bound = -1;
    return solution;
  }
  solution.status = CutShortStatus();
  // A node whose solve gave up may have been dropped as infeasible, which
  // leaves CBC's bound too low; the relaxation's still holds.
  solution.bound = relaxation_bound;
  const double best_possible = model.getBestPossibleObjValue();
  if (!interrupt_->fired && std::isfinite(best_possible) && std::fabs(best_possible) < 1e20) {
    solution.bound = std::min(relaxation_bound, -best_possible);
  }
  return solution;
}

namespace {

// The state of one EnumerateLength run over a continuous copy of the program.
class LengthEnumeration {
 public:
  LengthEnumeration(const ClassGraph& graph, OsiClpSolverInterface& lp, TrailProgram::Interrupt& interrupt, int length,
                    int length_row, int anchor, const std::function<void(const ClassCounts&)>& found,
                    const std::function<bool()>& keep_going)
      : anchor_(anchor),
        strong_(StrongComponents(graph)),
        graph_(graph),
        lp_(lp),
        interrupt_(interrupt),
        length_(length),
        found_(found),
        keep_going_(keep_going),
        class_count_(static_cast<int>(graph.classes.size())),
        node_count_(static_cast<int>(graph.units.size())) {
    for (int j = 0; j < lp_.getNumCols(); ++j) lp_.setContinuous(j);
    // A trail takes one word at most of a class it cannot come back over.
    for (int c = 0; c < class_count_; ++c) {
      if (Crossing(c) && lp_.getColUpper()[c] > 1.0) lp_.setColUpper(c, 1.0);
    }
    // The length is a bound to prune by, not a row: fixing Σx would make
    // every reduced cost zero.
    lp_.setRowLower(length_row, 0.0);
    lp_.setRowUpper(length_row, kInfinity);
  }

  bool Run() {
    Node();
    return !cut_short_;
  }

 private:
  struct BoundChange {
    int column;
    double lo;
    double hi;
  };

  void SetBounds(int column, double lo, double hi, std::vector<BoundChange>& undo) {
    undo.push_back({column, lp_.getColLower()[column], lp_.getColUpper()[column]});
    lp_.setColBounds(column, lo, hi);
  }

  void Undo(std::vector<BoundChange>& undo) {
    for (auto change = undo.rbegin(); change != undo.rend(); ++change) {
      lp_.setColBounds(change->column, change->lo, change->hi);
    }
    undo.clear();
  }

  bool Crossing(int c) const { return strong_[graph_.classes[c].head] != strong_[graph_.classes[c].tail]; }

  void Node() {
    if (cut_short_ || !keep_going_()) {
      cut_short_ = true;
      return;
    }
    std::vector<BoundChange> undo;
    if (Propagate(undo)) Explore(undo);
    Undo(undo);
  }

  // Fixes at zero the classes that no trail of `length` words within the
  // node's bounds can take, before the relaxation is asked: a trail
  // leaves and enters a strongly connected component by one class at
  // most, and it is one piece of the classes it may still take, so it
  // lies in the piece of a class it must take and in a piece of `length`
  // words at least. Where the relaxation would branch one at a time on
  // the classes of a part of the graph that nothing leads to any more,
  // this drops them all at once. False when no trail is left.
  bool Propagate(std::vector<BoundChange>& undo) {
    const double* lower = lp_.getColLower();
    const double* upper = lp_.getColUpper();
    // The class each strongly connected component must be left and
    // entered by, when one is fixed; -1 none.
    std::vector<int> leaving(node_count_, -1);
    std::vector<int> entering(node_count_, -1);
    for (int c = 0; c < class_count_; ++c) {
      if (!Crossing(c) || lower[c] < 0.5) continue;
      int& out = leaving[strong_[graph_.classes[c].head]];
      int& in = entering[strong_[graph_.classes[c].tail]];
      if (out >= 0 || in >= 0) return false;
      out = in = c;
    }
    for (int c = 0; c < class_count_; ++c) {
      if (!Crossing(c) || upper[c] == 0.0) continue;
      const int out = leaving[strong_[graph_.classes[c].head]];
      const int in = entering[strong_[graph_.classes[c].tail]];
      if ((out >= 0 && out != c) || (in >= 0 && in != c)) SetBounds(c, 0.0, 0.0, undo);
    }
    std::vector<int> parent(node_count_);
    for (int v = 0; v < node_count_; ++v) parent[v] = v;
    auto root = [&](int v) {
      while (parent[v] != v) v = parent[v] = parent[parent[v]];
      return v;
    };
    for (int c = 0; c < class_count_; ++c) {
      if (upper[c] > 0.0) parent[root(graph_.classes[c].head)] = root(graph_.classes[c].tail);
    }
    std::vector<double> words(node_count_, 0.0);
    int must = -1;  // the piece of a class the trail must take
    for (int c = 0; c < class_count_; ++c) {
      if (upper[c] == 0.0) continue;
      const int piece = root(graph_.classes[c].head);
      words[piece] += upper[c];
      if (lower[c] < 0.5) continue;
      if (must >= 0 && must != piece) return false;
      must = piece;
    }
    if (anchor_ >= 0) {
      if (must >= 0 && must != root(anchor_)) return false;
      must = root(anchor_);
    }
    for (int c = 0; c < class_count_; ++c) {
      if (upper[c] == 0.0) continue;
      const int piece = root(graph_.classes[c].head);
      if ((must >= 0 && piece != must) || words[piece] < length_ - 1e-6) {
        if (lower[c] > 0.0) return false;
        SetBounds(c, 0.0, 0.0, undo);
      }
    }
    return true;
  }

  // What the relaxation makes of a node once its bounds are propagated.
  enum class Relaxed { kCutShort, kPruned, kLeaf, kBranch };
  struct Branch {
    int column = -1;
    double lo = 0;
    double hi = 0;
  };

  // Solves the node's relaxation, fixes by reduced costs what cannot move
  // without falling below `length` (into `undo`) and picks the class to
  // branch on.
  Relaxed Relax(std::vector<BoundChange>& undo, Branch& branch) {
    interrupt_.fired = false;
    lp_.resolve();
    // A solve that gave up proves nothing about the node.
    if (interrupt_.fired) {
      cut_short_ = true;
      return Relaxed::kCutShort;
    }
    if (lp_.isAbandoned()) throw std::runtime_error("the linear relaxation could not be solved");
    if (!lp_.isProvenOptimal()) return Relaxed::kPruned;
    const double best = -lp_.getObjValue();
    if (best < length_ - 1e-6) return Relaxed::kPruned;

    const double slack = best - length_ + 1e-6;
    const double* reduced = lp_.getReducedCost();
    const double* lower = lp_.getColLower();
    const double* upper = lp_.getColUpper();
    const double* values = lp_.getColSolution();
    // Branching first on a class the trail cannot come back over decides
    // which part of the graph the trail goes on into; Propagate then drops
    // the parts it leaves behind at once.
    int branch_rank = -1;
    for (int c = 0; c < class_count_; ++c) {
      double lo = lower[c];
      double hi = upper[c];
      if (lo == hi) continue;
      // Moving x_c one step off its bound lowers the relaxation's best by
      // at least |reduced cost|; only steps that stay above `length` remain.
      if (reduced[c] > 1e-9) {
        hi = std::min(hi, lo + std::floor(slack / reduced[c]));
      } else if (reduced[c] < -1e-9) {
        lo = std::max(lo, hi - std::floor(slack / -reduced[c]));
      }
      const bool fractional = std::fabs(values[c] - std::round(values[c])) > 1e-6;
      if (lo != lower[c] || hi != upper[c]) SetBounds(c, lo, hi, undo);
      if (lo == hi) continue;
      const int rank = (fractional ? 2 : 0) + (Crossing(c) ? 1 : 0);
      if (rank > branch_rank || (rank == branch_rank && hi - lo < branch.hi - branch.lo)) {
        branch = {c, lo, hi};
        branch_rank = rank;
      }
    }
    return branch.column < 0 ? Relaxed::kLeaf : Relaxed::kBranch;
  }

  void Explore(std::vector<BoundChange>& undo) {
    Branch branch;
    switch (Relax(undo, branch)) {
      case Relaxed::kCutShort:
      case Relaxed::kPruned:
        return;
      case Relaxed::kLeaf:
        Leaf();
        return;
      case Relaxed::kBranch:
        break;
    }
    std::vector<BoundChange> child;
    for (double v = branch.hi; v >= branch.lo && !cut_short_; v -= 1.0) {
      SetBounds(branch.column, v, v, child);
      Node();
      Undo(child);
    }
  }

 public:
  // The node that the bounds `path` lead to from the root, as stochastic
  // enumeration meets it (SampleTreeSum): the bounds are set on the root's
  // and the node propagated and relaxed as Node() would, so that its
  // children are those of the listing's tree, kept only when their own
  // relaxation still reaches `length`. A leaf that is not one trail is
  // worth 0. Nothing when cut short.
  std::optional<TreeNode> Expand(const std::vector<TreeStep>& path,
                                 const std::function<std::optional<mpz_class>(const ClassCounts&)>& value) {
    if (cut_short_ || !keep_going_()) {
      cut_short_ = true;
      return std::nullopt;
    }
    std::vector<BoundChange> undo;
    for (const TreeStep& step : path) SetBounds(step.column, step.lo, step.hi, undo);
    const std::size_t own = undo.size();
    std::optional<TreeNode> node = TreeNode{};
    if (Propagate(undo)) node = ExpandRelaxed(undo, own, value);
    Undo(undo);
    return node;
  }

 private:
  // The bounds that `undo` from `from` on has set, as they stand now.
  std::vector<TreeStep> StepsSince(const std::vector<BoundChange>& undo, std::size_t from) const {
    std::vector<TreeStep> steps;
    for (std::size_t k = from; k < undo.size(); ++k) {
      const int column = undo[k].column;
      steps.push_back({column, lp_.getColLower()[column], lp_.getColUpper()[column]});
    }
    return steps;
  }

  std::optional<TreeNode> ExpandRelaxed(std::vector<BoundChange>& undo, std::size_t own,
                                        const std::function<std::optional<mpz_class>(const ClassCounts&)>& value) {
    Branch branch;
    TreeNode node;
    switch (Relax(undo, branch)) {
      case Relaxed::kCutShort:
        return std::nullopt;
      case Relaxed::kPruned:
        return node;
      case Relaxed::kLeaf: {
        node.leaf = true;
        const ClassCounts counts = FixedCounts();
        if (std::accumulate(counts.begin(), counts.end(), 0LL) != length_ ||
            !OneTrailThrough(graph_, counts, anchor_)) {
          return node;
        }
        const std::optional<mpz_class> worth = value(counts);
        if (!worth) return std::nullopt;
        node.value = *worth;
        return node;
      }
      case Relaxed::kBranch:
        break;
    }
    node.fixed = StepsSince(undo, own);
    // The node's own solution: a child whose bounds it meets (the one with
    // its value of an integral branch column, unless propagation dropped a
    // class it uses) has it as its optimum too, so that child is kept
    // without a solve of its own. On these flow-like programs most branch
    // columns are integral, and this spares a solve at most nodes.
    const double* at = lp_.getColSolution();
    const std::vector<double> solution(at, at + lp_.getNumCols());
    std::vector<BoundChange> child;
    for (double v = branch.hi; v >= branch.lo; v -= 1.0) {
      SetBounds(branch.column, v, v, child);
      if (Propagate(child)) {
        if (Meets(solution, child)) {
          node.children.push_back(StepsSince(child, 0));
          node.log_worths.push_back(LogChainsOf(solution.data()));
        } else {
          interrupt_.fired = false;
          lp_.resolve();
          if (interrupt_.fired) cut_short_ = true;
          if (lp_.isProvenOptimal() && -lp_.getObjValue() >= length_ - 1e-6) {
            node.children.push_back(StepsSince(child, 0));
            node.log_worths.push_back(LogChainsOf(lp_.getColSolution()));
          }
        }
      }
      Undo(child);
      if (cut_short_) return std::nullopt;
    }
    return node;
  }

  // Whether `solution` lies within the bounds that `changes` set.
  bool Meets(const std::vector<double>& solution, const std::vector<BoundChange>& changes) const {
    const double* lower = lp_.getColLower();
    const double* upper = lp_.getColUpper();
    return std::all_of(changes.begin(), changes.end(), [&](const BoundChange& change) {
      const double x = solution[change.column];
      return x >= lower[change.column] - 1e-9 && x <= upper[change.column] + 1e-9;
    });
  }

  // What the chains of a relaxation's solution `values` would be worth by the
  // two factors of CountChains that vary most between multisets, the
  // orders of the ways out of each node and the choice of words in each
  // class, in natural logarithms and with fractional counts let through:
  // a cheap guess at how much a child's leaves are worth, which is all
  // the sampler asks of it.
  double LogChainsOf(const double* values) const {
    std::vector<double> out(node_count_, 0.0);
    double worth = 0;
    for (int c = 0; c < class_count_; ++c) {
      const double x = std::max(0.0, values[c]);
      if (x <= 1e-9) continue;
      out[graph_.classes[c].head] += x;
      const double n = graph_.classes[c].capacity();
      worth += LogGamma(n + 1) - LogGamma(x + 1) - LogGamma(std::max(0.0, n - x) + 1);
    }
    for (const double ways : out) {
      if (ways > 1) worth += LogGamma(ways);
    }
    return worth;
  }

  ClassCounts FixedCounts() const {
    const double* fixed = lp_.getColLower();
    ClassCounts counts(class_count_);
    for (int c = 0; c < class_count_; ++c) counts[c] = static_cast<int>(std::lround(fixed[c]));
    return counts;
  }

  // Every class is fixed here: the bounds are the multiset.
  void Leaf() {
    const ClassCounts counts = FixedCounts();
    if (std::accumulate(counts.begin(), counts.end(), 0LL) != length_) return;
    if (OneTrailThrough(graph_, counts, anchor_)) {
      found_(counts);
      return;
    }
    CutPieces(counts, CountPieces(graph_, counts));
  }

  // The cut without y: x_a ≤ n_a·(x(arcs entering S) + Σ_{v∈S} s_v) for
  // each arc a used inside a piece S that does not hold the trail's start.
  void CutPieces(const ClassCounts& counts, const std::vector<std::vector<int>>& pieces) {
    std::vector<long long> balance(node_count_, 0);
    for (int c = 0; c < class_count_; ++c) {
      balance[graph_.classes[c].head] += counts[c];
      balance[graph_.classes[c].tail] -= counts[c];
    }
    std::vector<bool> inside(node_count_);
    for (const std::vector<int>& piece : pieces) {
      std::fill(inside.begin(), inside.end(), false);
      bool holds_start = false;
      for (const int v : piece) {
        inside[v] = true;
        holds_start = holds_start || balance[v] == 1;
      }
      if (holds_start) continue;
      for (int c = 0; c < class_count_; ++c) {
        const ChainClass& cls = graph_.classes[c];
        if (counts[c] <= 0 || !inside[cls.head] || !inside[cls.tail]) continue;
        const double n = cls.capacity();
        CoinPackedVector cut(false);
        cut.insert(c, 1.0);
        for (int d = 0; d < class_count_; ++d) {
          const ChainClass& other = graph_.classes[d];
          if (!inside[other.head] && inside[other.tail]) cut.insert(d, -n);
        }
        for (const int v : piece) cut.insert(class_count_ + v, -n);
        lp_.addRow(cut, -kInfinity, 0.0);
      }
    }
  }

  int anchor_;
  std::vector<int> strong_;  // by node: StrongComponents
  const ClassGraph& graph_;
  OsiClpSolverInterface& lp_;
  TrailProgram::Interrupt& interrupt_;
  int length_;
  const std::function<void(const ClassCounts&)>& found_;
  const std::function<bool()>& keep_going_;
  int class_count_;
  int node_count_;
  bool cut_short_ = false;
};

}  // namespace

std::unique_ptr<OsiClpSolverInterface> TrailProgram::EnumerationCopy(const ClassComponent* within) const {
  auto copy = std::make_unique<OsiClpSolverInterface>(*lp_);
  copy->messageHandler()->setLogLevel(0);
  if (within == nullptr) return copy;
  std::vector<bool> kept(class_count_, false);
  for (const int c : within->classes) kept[c] = true;
  for (int c = 0; c < class_count_; ++c) {
    if (!kept[c]) copy->setColBounds(XColumn(c), 0.0, 0.0);
  }
  std::vector<bool> inside(node_count_, false);
  for (const int v : within->nodes) inside[v] = true;
  for (int v = 0; v < node_count_; ++v) {
    if (inside[v]) continue;
    copy->setColBounds(StartColumn(v), 0.0, 0.0);
    copy->setColBounds(EndColumn(v), 0.0, 0.0);
  }
  return copy;
}

bool TrailProgram::EnumerateLength(int length, const std::function<void(const ClassCounts&)>& found,
                                   const std::function<bool()>& keep_going, const ClassComponent* within) {
  if (!loaded_) return false;
  const std::unique_ptr<OsiClpSolverInterface> copy = EnumerationCopy(within);
  LengthEnumeration enumeration(graph_, *copy, *interrupt_, length, length_row_, anchor(), found, keep_going);
  return enumeration.Run();
}

std::optional<TreeSample> TrailProgram::SampleLength(
    int length, const std::function<std::optional<mpz_class>(const ClassCounts&)>& value,
    const std::function<bool()>& keep_going, long budget, std::uint64_t seed, const ClassComponent* within) {
  const std::unique_ptr<LengthSampler> sampler = MakeSampler(length, within);
  if (sampler == nullptr) return std::nullopt;
  return sampler->Sample(value, keep_going, budget, seed);
}

// The copy and its interrupt. Each sample works on a fresh copy of the
// copy, as SampleLength always did: the linear solver keeps state from
// solve to solve (its basis, its perturbations' random numbers), so a
// sample's value would otherwise depend on the samples before it on the
// same thread.
struct TrailProgram::LengthSampler::State {
  const ClassGraph& graph;
  int length;
  int length_row;
  int anchor;
  std::shared_ptr<Interrupt> interrupt;
  std::unique_ptr<OsiClpSolverInterface> lp;
};

TrailProgram::LengthSampler::LengthSampler(std::unique_ptr<State> state) : state_(std::move(state)) {}
TrailProgram::LengthSampler::~LengthSampler() = default;

std::optional<TreeSample> TrailProgram::LengthSampler::Sample(
    const std::function<std::optional<mpz_class>(const ClassCounts&)>& value, const std::function<bool()>& keep_going,
    long budget, std::uint64_t seed) {
  OsiClpSolverInterface lp(*state_->lp);
  const std::function<void(const ClassCounts&)> unused = [](const ClassCounts&) {};
  LengthEnumeration enumeration(state_->graph, lp, *state_->interrupt, state_->length, state_->length_row,
                                state_->anchor, unused, keep_going);
  return SampleTreeSum([&](const std::vector<TreeStep>& path) { return enumeration.Expand(path, value); }, budget,
                       seed);
}

std::unique_ptr<TrailProgram::LengthSampler> TrailProgram::MakeSampler(int length,
                                                                       const ClassComponent* within) const {
  if (!loaded_) return nullptr;
  auto state = std::make_unique<LengthSampler::State>(LengthSampler::State{
      graph_, length, length_row_, anchor(), std::make_shared<Interrupt>(Interrupt{interrupt_->limits}),
      EnumerationCopy(within)});
  // The copy came with the program's stop handler; its own reports to its
  // own interrupt, which no other thread writes.
  const LinearStopHandler handler(state->interrupt);
  state->lp->getModelPtr()->passInEventHandler(&handler);
  return std::unique_ptr<LengthSampler>(new LengthSampler(std::move(state)));
}

}  // namespace kototsuna
