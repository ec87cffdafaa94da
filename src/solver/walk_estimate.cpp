// Stochastic enumeration over a tree given by its expander, in exact
// rationals: the values run to thousands of digits, beyond any double, and
// an exhaustive sample is then the sum itself.
#include "solver/walk_estimate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <utility>

namespace kototsuna {
namespace {

using Path = std::vector<TreeStep>;

// A node of a level: the bounds to it, how many nodes of its level it
// stands for, and the guess at its worth.
struct Particle {
  Path path;
  mpq_class weight;
  double log_worth = 0;
};

// How much of each draw goes evenly to every node, whatever the guesses:
// no node is left out for a bad guess, so the estimate stays unbiased.
constexpr double kEvenShare = 0.2;
// How strongly the guesses weigh, as a power of the guessed worth: on the
// 1000-word sample of seed 1 the square root spread less than the guess
// itself at budgets of 128 and 256, and its square and cube no less at 64
// (one run each).
constexpr double kGuessWeight = 0.5;

double LogOf(const mpq_class& value) {
  const mpf_class as_float(value, 128);
  long exponent = 0;
  const double mantissa = mpf_get_d_2exp(&exponent, as_float.get_mpf_t());
  return std::log(mantissa) + static_cast<double>(exponent) * std::log(2.0);
}

// Keeps `budget` of `pool` by systematic resampling: node y is drawn with
// probability q_y, in proportion to its weight times its guessed worth
// (mixed with an even share), `budget` times on evenly spaced points, and
// stands then for weight · m_y / (budget · q_y), m_y the times it was drawn.
// Each node's expected weight stays what it was, so the sum stays unbiased
// however good the guesses are; the better they are, the less it spreads.
// The nodes keep the order they came in: neighbours in the tree stay
// neighbours, so that the linear solver starts each node from a basis
// close to its own.
std::vector<Particle> Resample(std::vector<Particle>&& pool, std::size_t budget, std::mt19937_64& random) {
  std::vector<double> shares(pool.size());
  double top = -std::numeric_limits<double>::infinity();
  for (std::size_t y = 0; y < pool.size(); ++y) {
    shares[y] = LogOf(pool[y].weight) + kGuessWeight * pool[y].log_worth;
    top = std::max(top, shares[y]);
  }
  double total = 0;
  for (double& share : shares) total += share = std::exp(share - top);
  const double even = 1.0 / static_cast<double>(pool.size());
  for (double& share : shares) share = (1 - kEvenShare) * share / total + kEvenShare * even;
  std::vector<Particle> kept;
  const double step = 1.0 / static_cast<double>(budget);
  double point = std::uniform_real_distribution<double>(0.0, step)(random);
  double reached = 0;
  std::size_t draws = 0;
  for (std::size_t y = 0; y < pool.size(); ++y) {
    // The last node takes what rounding leaves of the draws.
    reached = y + 1 == pool.size() ? 2.0 : reached + shares[y];
    long drawn = 0;
    while (point < reached && draws < budget) {
      ++drawn;
      ++draws;
      point += step;
    }
    if (drawn == 0) continue;
    Particle& particle = pool[y];
    particle.weight *= mpq_class(static_cast<double>(drawn) / (static_cast<double>(budget) * shares[y]));
    particle.weight.canonicalize();
    kept.push_back(std::move(particle));
  }
  return kept;
}

// The bounds to a child: the node's path, with the node's own and then the
// child's bounds over it, one a column, in column order.
Path ChildPath(const Path& path, const std::vector<TreeStep>& fixed, const std::vector<TreeStep>& own) {
  Path child = path;
  child.insert(child.end(), fixed.begin(), fixed.end());
  child.insert(child.end(), own.begin(), own.end());
  // The last bound set on a column is the one that holds.
  std::stable_sort(child.begin(), child.end(),
                   [](const TreeStep& a, const TreeStep& b) { return a.column < b.column; });
  Path merged;
  merged.reserve(child.size());
  for (const TreeStep& step : child) {
    if (!merged.empty() && merged.back().column == step.column) {
      merged.back() = step;
    } else {
      merged.push_back(step);
    }
  }
  return merged;
}

}  // namespace

std::optional<TreeSample> SampleTreeSum(const TreeExpander& expand, long budget, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const std::size_t most = static_cast<std::size_t>(std::max(1L, budget));
  TreeSample sample;
  sample.exhaustive = true;
  std::vector<Particle> level(1);
  level[0].weight = 1;
  while (!level.empty()) {
    std::vector<Particle> children;
    for (const Particle& particle : level) {
      const std::optional<TreeNode> node = expand(particle.path);
      if (!node) return std::nullopt;
      ++sample.nodes;
      if (node->leaf) sample.sum += particle.weight * node->value;
      for (std::size_t k = 0; k < node->children.size(); ++k) {
        children.push_back({ChildPath(particle.path, node->fixed, node->children[k]), particle.weight,
                            k < node->log_worths.size() ? node->log_worths[k] : 0.0});
      }
    }
    if (children.size() <= most) {
      level = std::move(children);
      continue;
    }
    sample.exhaustive = false;
    level = Resample(std::move(children), most, random);
  }
  return sample;
}

std::optional<std::pair<double, double>> RepeatedEstimate::LogMeanAndVariance() const {
  if (totals_.empty()) return std::nullopt;
  std::vector<double> logs;
  for (const mpq_class& total : totals_) {
    if (total <= 0) return std::nullopt;
    logs.push_back(LogOf(total));
  }
  const double count = static_cast<double>(logs.size());
  const double mean = std::accumulate(logs.begin(), logs.end(), 0.0) / count;
  double squares = 0;
  for (const double log : logs) squares += (log - mean) * (log - mean);
  return std::pair{mean, logs.size() > 1 ? squares / (count - 1) : 0.0};
}

mpz_class RepeatedEstimate::Estimate() const {
  if (totals_.empty()) return 0;
  const std::optional<std::pair<double, double>> moments = LogMeanAndVariance();
  if (!moments) {
    mpq_class sum = std::accumulate(totals_.begin(), totals_.end(), mpq_class(0));
    return mpz_class(sum / static_cast<long>(totals_.size()));
  }
  // The totals run past any double, their logarithms do not: the estimate
  // is the largest total scaled by a moderate factor.
  const auto [smallest, largest] = std::minmax_element(totals_.begin(), totals_.end());
  // Equal totals are the estimate as they stand, not as rounding leaves them.
  if (*smallest == *largest) return mpz_class(*largest);
  const double scale = std::exp(moments->first + moments->second / 2 - LogOf(*largest));
  if (!std::isfinite(scale)) return mpz_class(*largest);
  const mpf_class estimate = mpf_class(*largest, 256) * mpf_class(scale, 256);
  return mpz_class(estimate);
}

double RepeatedEstimate::Factor(double spreads) const {
  const std::optional<std::pair<double, double>> moments = LogMeanAndVariance();
  if (totals_.size() < 2 || !moments) return std::numeric_limits<double>::infinity();
  const double k = static_cast<double>(totals_.size());
  const double variance = moments->second;
  return std::exp(spreads * std::sqrt(variance / k + variance * variance / (2 * (k - 1))));
}

std::uint64_t SampleSeed(std::uint64_t seed, std::uint64_t part, std::uint64_t round, std::uint64_t batch) {
  // SplitMix64's finaliser, a bijection, between each number folded in.
  const auto finalise = [](std::uint64_t mixed) {
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
    return mixed ^ (mixed >> 31);
  };
  std::uint64_t mixed = finalise(seed);
  for (const std::uint64_t more : {part, round, batch}) mixed = finalise(mixed + 0x9e3779b97f4a7c15ULL + more);
  return mixed;
}

}  // namespace kototsuna
