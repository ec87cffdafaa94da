// Stochastic enumeration over small trees whose sums are known, and the
// median and stated factor of repeated estimates.
#include "solver/walk_estimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kototsuna {
namespace {

// A tree four levels deep whose node at depth d below choices c_0 … c_{d−1}
// (each TreeStep holding column d at c_d) has 1 + (Σc + d) mod 3 children,
// and whose leaves are worth 10^(2·Σc) + 1: subtrees differ by orders of
// magnitude, as the listing's do.
constexpr int kDepth = 4;

std::vector<int> Choices(const std::vector<TreeStep>& path) {
  std::vector<int> choices;
  for (const TreeStep& step : path) choices.push_back(static_cast<int>(step.lo));
  return choices;
}

mpz_class LeafWorth(const std::vector<int>& choices) {
  int sum = 0;
  for (const int c : choices) sum += c;
  mpz_class worth;
  mpz_ui_pow_ui(worth.get_mpz_t(), 10, static_cast<unsigned long>(2 * sum));
  return worth + 1;
}

TreeNode SkewedNode(const std::vector<TreeStep>& path) {
  const std::vector<int> choices = Choices(path);
  TreeNode node;
  const int depth = static_cast<int>(choices.size());
  if (depth == kDepth) {
    node.leaf = true;
    node.value = LeafWorth(choices);
    return node;
  }
  int sum = depth;
  for (const int c : choices) sum += c;
  for (int c = 0; c < 1 + sum % 3; ++c) node.children.push_back({{depth, static_cast<double>(c), static_cast<double>(c)}});
  return node;
}

// The sum over every leaf, by walking the whole tree.
mpz_class SkewedSum(std::vector<TreeStep>& path) {
  const TreeNode node = SkewedNode(path);
  if (node.leaf) return node.value;
  mpz_class sum = 0;
  for (const std::vector<TreeStep>& child : node.children) {
    path.push_back(child[0]);
    sum += SkewedSum(path);
    path.pop_back();
  }
  return sum;
}

const TreeExpander kSkewed = [](const std::vector<TreeStep>& path) { return std::optional<TreeNode>(SkewedNode(path)); };

TEST(SampleTreeSumTest, ABudgetAsWideAsTheTreeMeetsEveryNodeAndGivesTheSum) {
  std::vector<TreeStep> root;
  const mpz_class sum = SkewedSum(root);
  const std::optional<TreeSample> sample = SampleTreeSum(kSkewed, 1000, 7);
  ASSERT_TRUE(sample.has_value());
  EXPECT_TRUE(sample->exhaustive);
  EXPECT_EQ(sample->sum, mpq_class(sum));
}

// Held to two nodes a level, one sample misses most of the tree, but over
// many seeds the samples average to the sum (unbiased), and a seed always
// gives the same sample.
TEST(SampleTreeSumTest, NarrowSamplesAverageToTheSum) {
  std::vector<TreeStep> root;
  const mpz_class sum = SkewedSum(root);
  mpq_class total = 0;
  constexpr int kSeeds = 4000;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    const std::optional<TreeSample> sample = SampleTreeSum(kSkewed, 2, static_cast<std::uint64_t>(seed));
    ASSERT_TRUE(sample.has_value());
    EXPECT_FALSE(sample->exhaustive);
    total += sample->sum;
  }
  const mpf_class mean(mpq_class(total / kSeeds), 128);
  const double ratio = mpf_class(mean / mpf_class(sum, 128)).get_d();
  EXPECT_NEAR(ratio, 1.0, 0.1);
  EXPECT_EQ(SampleTreeSum(kSkewed, 2, 11)->sum, SampleTreeSum(kSkewed, 2, 11)->sum);
}

// Guesses of each child's worth steer the draws without biasing them: with
// the true worths the samples of every seed lie close to the sum, far
// closer than without guesses.
TEST(SampleTreeSumTest, GoodGuessesNarrowTheSpread) {
  std::vector<TreeStep> root;
  const mpz_class sum = SkewedSum(root);
  const TreeExpander guessed = [](const std::vector<TreeStep>& path) {
    TreeNode node = SkewedNode(path);
    std::vector<TreeStep> below = path;
    for (const std::vector<TreeStep>& child : node.children) {
      below.push_back(child[0]);
      const mpf_class worth(SkewedSum(below), 128);
      long exponent = 0;
      const double mantissa = mpf_get_d_2exp(&exponent, worth.get_mpf_t());
      node.log_worths.push_back(std::log(mantissa) + static_cast<double>(exponent) * std::log(2.0));
      below.pop_back();
    }
    return std::optional<TreeNode>(node);
  };
  const auto widest = [&](const TreeExpander& expand) {
    double farthest = 1;
    for (int seed = 1; seed <= 50; ++seed) {
      const mpq_class ratio = SampleTreeSum(expand, 2, static_cast<std::uint64_t>(seed))->sum / sum;
      const double off = mpf_class(ratio, 128).get_d();
      farthest = std::max(farthest, off > 0 ? std::max(off, 1 / off) : 1e300);
    }
    return farthest;
  };
  const double with_guesses = widest(guessed);
  EXPECT_LT(with_guesses, 10.0);
  EXPECT_LT(with_guesses * 10, widest(kSkewed));
}

TEST(SampleTreeSumTest, NothingWhenTheExpanderGivesUp) {
  int nodes = 0;
  const TreeExpander stops = [&](const std::vector<TreeStep>& path) -> std::optional<TreeNode> {
    if (++nodes > 3) return std::nullopt;
    return SkewedNode(path);
  };
  EXPECT_FALSE(SampleTreeSum(stops, 4, 1).has_value());
}

struct RepeatCase {
  std::vector<mpz_class> totals;
  double estimate;  // the log-normal mean, before rounding down
  double factor;    // Cox's factor at z = 3
};

// The figures worked out by hand from the logarithms of the totals.
TEST(RepeatedEstimateTest, LogNormalMeanAndCoxFactor) {
  const double infinity = std::numeric_limits<double>::infinity();
  const mpz_class big("10000000000000000000000000000000000000000");
  const std::vector<RepeatCase> cases = {
      {{100}, 100, infinity},  // one sample says nothing of its spread
      {{100, 100, 100, 100, 100}, 100, 1.0},
      {{100, 400, 50, 200, 100}, 180.318281, 3.491230},
      {{30, 10, 20, 40}, 26.517365, 2.730614},
      {{big, big * 10}, 1.190272153e+41, 734.714347},  // beyond a double's integers
  };
  for (const RepeatCase& test : cases) {
    RepeatedEstimate estimate;
    for (const mpz_class& total : test.totals) estimate.Add(mpq_class(total));
    const double got = estimate.Estimate().get_d();
    EXPECT_NEAR(got, test.estimate, std::max(1.0, test.estimate * 1e-6)) << test.totals.size();
    EXPECT_LE(got, test.estimate * (1 + 1e-9)) << test.totals.size();
    if (std::isinf(test.factor)) {
      EXPECT_EQ(estimate.Factor(3), infinity);
    } else {
      EXPECT_NEAR(estimate.Factor(3), test.factor, 1e-5) << test.totals.size();
    }
  }
  EXPECT_EQ(RepeatedEstimate().Estimate(), 0);
  EXPECT_EQ(RepeatedEstimate().Factor(3), infinity);
}

// A sample worth nothing has no logarithm: the plain mean stands and the
// spread is unbounded.
TEST(RepeatedEstimateTest, ZeroTotalLeavesTheSpreadUnbounded) {
  RepeatedEstimate estimate;
  for (const long total : {0L, 5L, 10L}) estimate.Add(mpq_class(total));
  EXPECT_EQ(estimate.Estimate(), 5);
  EXPECT_EQ(estimate.Factor(3), std::numeric_limits<double>::infinity());
}

TEST(RepeatedEstimateTest, SeedsDifferForEveryPartRoundAndBatch) {
  std::vector<std::uint64_t> seeds;
  for (std::uint64_t part = 0; part < 4; ++part) {
    for (std::uint64_t round = 0; round < 4; ++round) {
      for (std::uint64_t batch = 0; batch < 5; ++batch) seeds.push_back(SampleSeed(1, part, round, batch));
    }
  }
  seeds.push_back(SampleSeed(2, 0, 0, 0));
  std::sort(seeds.begin(), seeds.end());
  EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end());
}

}  // namespace
}  // namespace kototsuna
