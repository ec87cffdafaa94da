// Estimates of a search tree's sum from paths sampled down it, and the
// error they carry, stated from independent repeats.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kototsuna {

// A bound the listing's tree sets on a column of the program on the way
// down to a node.
struct TreeStep {
  int column;
  double lo;
  double hi;
};

// A node of the tree as the sampler meets it: a leaf with its value, or its
// children, each as the bounds that lead from the node to it: the bounds
// the node itself set (`fixed`), then the child's own. No children: nothing
// below the node is worth anything.
struct TreeNode {
  bool leaf = false;
  mpz_class value;
  std::vector<TreeStep> fixed;
  std::vector<std::vector<TreeStep>> children;
  // A guess at each child's worth, as a natural logarithm: the sampler
  // keeps children the likelier the more they are guessed to be worth.
  std::vector<double> log_worths;
};

// The node that the bounds `path` (one a column) lead to from the root;
// nothing when cut short.
using TreeExpander = std::function<std::optional<TreeNode>(const std::vector<TreeStep>& path)>;

struct TreeSample {
  mpq_class sum;            // its mean over seeds is the tree's sum (unbiased)
  bool exhaustive = false;  // every node was met: `sum` is the sum itself
  long nodes = 0;           // the nodes expanded
};

// Stochastic enumeration: goes down the tree a level at a time, keeping
// `budget` nodes of each level at most, drawn evenly from the children of
// the nodes kept above; when m children are held to `budget`, each kept one
// stands for m / budget times as many, and a leaf adds its value times the
// product of those ratios. A budget of 1 is Knuth's single random walk;
// larger budgets share the draws over a level, so that one lucky or
// unlucky choice near the root no longer decides the whole estimate, which
// on trees whose subtrees differ by orders of magnitude cuts the spread
// far more than as many separate walks would. Seeded: the same tree,
// budget and seed give the same sample. Nothing when `expand` gave nothing.
std::optional<TreeSample> SampleTreeSum(const TreeExpander& expand, long budget, std::uint64_t seed);

// Independent unbiased estimates of one total, and what their spread says
// of it. A sample is a product of the resampling's ratios over dozens of
// levels, so the samples spread about log-normally, with a long upper
// tail: most of a few samples fall short of the total and a rare one lies
// far above it, and their median stays below the total however many there
// are. So the total is estimated as the log-normal's mean,
// exp(ȳ + s²/2) from the mean ȳ and variance s² of the k samples'
// natural logarithms, and the stated factor is Cox's confidence interval
// for that mean, exp(z · √(s²/k + s⁴/(2(k − 1)))), taken at z =
// `spreads`: the total is said to lie between the estimate divided and
// multiplied by it. Cox's interval holds its level on log-normal samples
// from about ten of them on (X.-H. Zhou and S. Gao, "Confidence intervals
// for the log-normal mean", Statistics in Medicine 16, 1997).
//
// Example: samples 100, 400, 50, 200 and 100 have ȳ = ln 131.95 and
// s² = 0.6246, so the estimate is 131.95 · e^0.3123 = 180; at z = 3 the
// factor is exp(3 · √(0.6246/5 + 0.6246²/8)) = 3.49.
class RepeatedEstimate {
 public:
  void Add(const mpq_class& total) { totals_.push_back(total); }
  int size() const { return static_cast<int>(totals_.size()); }
  // The log-normal mean, rounded down; with a total of 0 among them, the
  // plain mean; 0 when there is none.
  mpz_class Estimate() const;
  // Cox's factor at z = `spreads`; infinity with fewer than two totals or a
  // total of 0.
  double Factor(double spreads) const;

 private:
  // ȳ and s² of the totals' logarithms; nothing when a total is 0.
  std::optional<std::pair<double, double>> LogMeanAndVariance() const;

  std::vector<mpq_class> totals_;
};

// A seed for the sample of (`part`, `round`, `batch`) of a run seeded by
// `seed`, every one different and far apart in the generator's space.
std::uint64_t SampleSeed(std::uint64_t seed, std::uint64_t part, std::uint64_t round, std::uint64_t batch);

}  // namespace kototsuna
