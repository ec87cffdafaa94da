// Means and standard errors of random walks' values, in GMP floats: the
// values run to thousands of digits, beyond any double.
#include "solver/walk_estimate.h"

#include <limits>

namespace kototsuna {
namespace {

constexpr mp_bitcnt_t kBits = 256;

}  // namespace

mpf_class WalkEstimate::Mean() const {
  mpf_class mean(sum_, kBits);
  if (walks_ > 0) mean /= walks_;
  return mean;
}

mpf_class WalkEstimate::VarianceOfMean() const {
  mpf_class variance(0, kBits);
  if (walks_ < 2) return variance;
  // (Σx² − (Σx)²/n) / (n − 1), exact in integers up to the last division.
  const mpz_class spread = sum_of_squares_ * walks_ - sum_ * sum_;
  variance = mpf_class(spread, kBits);
  variance /= mpf_class(walks_, kBits) * walks_ * (walks_ - 1);
  return variance;
}

void SummedEstimate::Add(const WalkEstimate& part, long copies) {
  mean_ += part.Mean() * copies;
  variance_ += part.VarianceOfMean() * copies * copies;
  walks_ += part.walks();
}

double SummedEstimate::RelativeError() const {
  if (mean_ <= 0) return std::numeric_limits<double>::infinity();
  const mpf_class share = sqrt(variance_) / mean_;
  return share.get_d();
}

}  // namespace kototsuna
