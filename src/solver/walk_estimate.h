// Estimates of a search tree's sum from paths sampled down it, and the
// error they carry, stated from independent repeats.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <optional>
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

// Independent estimates of one total, and what their spread says of it:
// the median stands for them, and the stated factor is how far apart the
// largest and the smallest lie, so that the truth is said to lie within the
// median divided and multiplied by the factor. Wider than the distance
// from the median to either end, since on heavy-tailed trees all of a few
// samples may fall short together.
class RepeatedEstimate {
 public:
  void Add(const mpq_class& total) { totals_.push_back(total); }
  int size() const { return static_cast<int>(totals_.size()); }
  // The median (the lower middle of an even number), rounded down.
  mpz_class Median() const;
  // largest / smallest; infinity when a total is 0 or there is none.
  double Factor() const;

 private:
  std::vector<mpq_class> Sorted() const;

  std::vector<mpq_class> totals_;
};

// A seed for the sample of (`part`, `round`, `batch`) of a run seeded by
// `seed`, every one different and far apart in the generator's space.
std::uint64_t SampleSeed(std::uint64_t seed, std::uint64_t part, std::uint64_t round, std::uint64_t batch);

}  // namespace kototsuna
