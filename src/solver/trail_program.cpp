// Building the trail program for CBC and solving it quietly.
#include "solver/trail_program.h"

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CoinPackedMatrix.hpp>
#include <CoinPackedVector.hpp>
#include <OsiClpSolverInterface.hpp>

#include <cmath>
#include <limits>

namespace kototsuna {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::max();

// Asks CBC to stop at its next check once the caller's flag is set.
class StopHandler : public CbcEventHandler {
 public:
  explicit StopHandler(const std::atomic<bool>* stop) : stop_(stop) {}
  CbcEventHandler* clone() const override { return new StopHandler(*this); }
  CbcAction event(CbcEvent) override {
    return stop_ != nullptr && stop_->load(std::memory_order_relaxed) ? stop : noAction;
  }

 private:
  const std::atomic<bool>* stop_;
};

}  // namespace

TrailProgram::TrailProgram(const ClassGraph& graph)
    : graph_(graph),
      class_count_(static_cast<int>(graph.classes.size())),
      node_count_(static_cast<int>(graph.units.size())),
      lp_(std::make_unique<OsiClpSolverInterface>()),
      used_column_(graph.classes.size(), -1) {
  const int columns = class_count_ + 2 * node_count_;
  std::vector<double> col_lo(columns, 0.0);
  std::vector<double> col_hi(columns, 1.0);
  std::vector<double> objective(columns, 0.0);
  for (int c = 0; c < class_count_; ++c) {
    col_hi[XColumn(c)] = graph.classes[c].capacity();
    objective[XColumn(c)] = -1.0;  // CBC minimises
  }

  CoinPackedMatrix rows(false, 0, 0);
  std::vector<double> row_lo;
  std::vector<double> row_hi;
  std::vector<CoinPackedVector> balance(node_count_);
  for (int c = 0; c < class_count_; ++c) {
    const ChainClass& cls = graph.classes[c];
    if (cls.head == cls.tail) continue;  // a loop leaves and enters its node
    balance[cls.head].insert(XColumn(c), 1.0);
    balance[cls.tail].insert(XColumn(c), -1.0);
  }
  for (int v = 0; v < node_count_; ++v) {
    balance[v].insert(StartColumn(v), -1.0);
    balance[v].insert(EndColumn(v), 1.0);
    rows.appendRow(balance[v]);
    row_lo.push_back(0.0);
    row_hi.push_back(0.0);
  }
  CoinPackedVector starts;
  CoinPackedVector ends;
  CoinPackedVector length;
  for (int v = 0; v < node_count_; ++v) {
    starts.insert(StartColumn(v), 1.0);
    ends.insert(EndColumn(v), 1.0);
  }
  for (int c = 0; c < class_count_; ++c) length.insert(XColumn(c), 1.0);
  rows.appendRow(starts);
  rows.appendRow(ends);
  row_lo.insert(row_lo.end(), {1.0, 1.0});
  row_hi.insert(row_hi.end(), {1.0, 1.0});
  length_row_ = rows.getNumRows();
  rows.appendRow(length);
  row_lo.push_back(0.0);
  row_hi.push_back(kInfinity);
  rows.setDimensions(static_cast<int>(row_lo.size()), columns);

  lp_->messageHandler()->setLogLevel(0);
  lp_->loadProblem(rows, col_lo.data(), col_hi.data(), objective.data(), row_lo.data(), row_hi.data());
  for (int j = 0; j < columns; ++j) lp_->setInteger(j);
}

TrailProgram::~TrailProgram() = default;

void TrailProgram::SetLength(int lo, int hi) {
  lp_->setRowLower(length_row_, lo);
  lp_->setRowUpper(length_row_, hi);
}

int TrailProgram::UsedColumn(int c) {
  if (used_column_[c] >= 0) return used_column_[c];
  const int y = lp_->getNumCols();
  lp_->addCol(CoinPackedVector(), 0.0, 1.0, 0.0);
  CoinPackedVector below_x;  // y − x ≤ 0
  below_x.insert(y, 1.0);
  below_x.insert(XColumn(c), -1.0);
  CoinPackedVector covers_x;  // x − n·y ≤ 0
  covers_x.insert(XColumn(c), 1.0);
  covers_x.insert(y, -static_cast<double>(graph_.classes[c].capacity()));
  lp_->addRow(below_x, -kInfinity, 0.0);
  lp_->addRow(covers_x, -kInfinity, 0.0);
  used_column_[c] = y;
  return y;
}

int TrailProgram::AtLeastColumn(int c, int k) {
  const auto found = at_least_column_.find({c, k});
  if (found != at_least_column_.end()) return found->second;
  const int u = lp_->getNumCols();
  lp_->addCol(CoinPackedVector(), 0.0, 1.0, 0.0);
  lp_->setInteger(u);
  CoinPackedVector link;  // x − k·u ≥ 0
  link.insert(XColumn(c), 1.0);
  link.insert(u, -static_cast<double>(k));
  lp_->addRow(link, 0.0, kInfinity);
  at_least_column_.emplace(std::make_pair(c, k), u);
  return u;
}

int TrailProgram::AddConnectivityCuts(const ClassCounts& counts, int start) {
  int added = 0;
  std::vector<bool> inside(node_count_);
  for (const std::vector<int>& piece : CountPieces(graph_, counts)) {
    std::fill(inside.begin(), inside.end(), false);
    for (const int v : piece) inside[v] = true;
    if (start >= 0 && inside[start]) continue;
    CoinPackedVector entering;
    for (int c = 0; c < class_count_; ++c) {
      const ChainClass& cls = graph_.classes[c];
      if (!inside[cls.head] && inside[cls.tail]) entering.insert(XColumn(c), -1.0);
    }
    for (const int v : piece) entering.insert(StartColumn(v), -1.0);
    for (int c = 0; c < class_count_; ++c) {
      const ChainClass& cls = graph_.classes[c];
      if (counts[c] <= 0 || !inside[cls.head] || !inside[cls.tail]) continue;
      CoinPackedVector cut = entering;
      cut.insert(UsedColumn(c), 1.0);
      lp_->addRow(cut, -kInfinity, 0.0);
      ++added;
    }
  }
  return added;
}

bool TrailProgram::AddNoGood(const ClassCounts& counts) {
  CoinPackedVector some_class_more;
  for (int c = 0; c < class_count_; ++c) {
    if (counts[c] < graph_.classes[c].capacity()) some_class_more.insert(AtLeastColumn(c, counts[c] + 1), 1.0);
  }
  if (some_class_more.getNumElements() == 0) return false;
  lp_->addRow(some_class_more, 1.0, kInfinity);
  return true;
}

TrailProgram::Solution TrailProgram::Solve(double seconds, const std::atomic<bool>* stop) {
  CbcModel model(*lp_);
  model.setLogLevel(0);
  model.messageHandler()->setLogLevel(0);
  model.solver()->messageHandler()->setLogLevel(0);
  model.setUseElapsedTime(true);
  if (seconds > 0) model.setMaximumSeconds(seconds);
  const StopHandler handler(stop);
  model.passInEventHandler(&handler);
  model.initialSolve();
  Solution solution;
  if (model.solver()->isProvenPrimalInfeasible()) {
    solution.status = Status::kInfeasible;
    solution.has_bound = true;
    solution.bound = -1;
    return solution;
  }
  model.branchAndBound();

  if (model.bestSolution() != nullptr) {
    const double* values = model.bestSolution();
    solution.has_counts = true;
    solution.counts.resize(class_count_);
    for (int c = 0; c < class_count_; ++c) solution.counts[c] = static_cast<int>(std::lround(values[XColumn(c)]));
    for (int v = 0; v < node_count_; ++v) {
      if (values[StartColumn(v)] > 0.5) solution.start = v;
    }
  }
  if (model.isProvenOptimal() && solution.has_counts) {
    solution.status = Status::kOptimal;
    solution.has_bound = true;
    solution.bound = -model.getObjValue();
  } else if (model.isProvenInfeasible() || (model.isProvenOptimal() && !solution.has_counts)) {
    solution.status = Status::kInfeasible;
    solution.has_bound = true;
    solution.bound = -1;
  } else {
    solution.status = stop != nullptr && stop->load() ? Status::kStopped : Status::kTimeLimit;
    const double best_possible = model.getBestPossibleObjValue();
    if (std::isfinite(best_possible) && std::fabs(best_possible) < 1e20) {
      solution.has_bound = true;
      solution.bound = -best_possible;
    }
  }
  return solution;
}

}  // namespace kototsuna
