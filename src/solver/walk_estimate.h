// The mean of random walks' values as an estimate of a sum, and its error.
#pragma once

#include <gmpxx.h>

namespace kototsuna {

// Knuth's walks through a search tree each give a value whose mean is the
// tree's sum exactly (unbiased), but whose spread can be wide: the
// standard error of the mean says how far off the estimate may be.
class WalkEstimate {
 public:
  void Add(const mpz_class& value) {
    sum_ += value;
    sum_of_squares_ += value * value;
    ++walks_;
  }
  long walks() const { return walks_; }
  // The mean of the walks' values; 0 with none.
  mpf_class Mean() const;
  // The variance of that mean, from the walks' own spread; 0 with fewer
  // than two walks.
  mpf_class VarianceOfMean() const;

 private:
  mpz_class sum_;
  mpz_class sum_of_squares_;
  long walks_ = 0;
};

// Estimates of parts counted apart, each standing for `copies` alike
// parts, added up: means add, and so do variances (the walks of different
// parts are independent), each scaled by its copies squared.
class SummedEstimate {
 public:
  void Add(const WalkEstimate& part, long copies);
  // A part counted exactly: it adds to the mean and nothing to the error.
  void AddExact(const mpz_class& count) { mean_ += mpf_class(count, kBits); }
  mpf_class Mean() const { return mean_; }
  // The standard error as a share of the estimate; infinity with no mean.
  double RelativeError() const;
  long walks() const { return walks_; }

 private:
  mpf_class mean_{0, kBits};
  mpf_class variance_{0, kBits};
  long walks_ = 0;
  static constexpr mp_bitcnt_t kBits = 256;
};

}  // namespace kototsuna
