// The count of longest chains against closed forms on generated families,
// and against a brute force where the family is small enough for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/literal_chains.h"
#include "solver/longest_chain.h"
#include "support/count_families.h"
#include "support/shift_jis_text.h"

namespace kototsuna {
namespace {

using testing::KnownCount;

struct FamilyCase {
  const char* name;
  KnownCount known;
  bool brute_force;  // small enough to try every chain
};

std::vector<FamilyCase> FamilyCases() {
  return {
      {"3 cycles of 3", testing::DisjointCycles(3, 3), true},
      {"2 cycles of 5", testing::DisjointCycles(2, 5), true},
      {"12 cycles of 10", testing::DisjointCycles(12, 10), false},
      {"100 cycles of 10", testing::DisjointCycles(100, 10), false},
      {"star of clusters 2, 3", testing::StarOfClusters({2, 3}), true},
      {"star of clusters 3, 2, 3", testing::StarOfClusters({3, 2, 3}), false},
      {"star of 12 clusters of 2 to 5", testing::StarOfClusters(testing::MixedClusterSizes(12)), false},
      {"star of 100 clusters of 2 to 5", testing::StarOfClusters(testing::MixedClusterSizes(100)), false},
      {"chain of 9", testing::LongUnitChain(9), true},
      {"chain of 5000", testing::LongUnitChain(5000), false},
      {"all two-kana words over 3", testing::AllTwoKanaWords(3), true},
      {"all two-kana words over 12", testing::AllTwoKanaWords(12), false},
  };
}

TEST(CountFamiliesTest, CountsMatchTheClosedForms) {
  for (const FamilyCase& test : FamilyCases()) {
    SCOPED_TRACE(test.name);
    SolverOptions options;
    options.count = true;
    const SolverResult result = SolveLongestChain(test.known.items, options);
    ASSERT_EQ(result.outcome, SolverOutcome::kProven);
    EXPECT_EQ(result.length, test.known.length);
    EXPECT_EQ(result.count_state, CountState::kExact);
    EXPECT_EQ(result.count, test.known.count.get_str());
    if (test.brute_force) {
      const literal::PlainLongest brute = literal::PlainLongestUnder(test.known.items, EndRules{});
      EXPECT_EQ(brute.length, test.known.length);
      EXPECT_EQ(mpz_class(std::to_string(brute.count)), test.known.count);
    }
  }
}

// The closed forms by themselves, on values small enough to work out by
// hand: 5^3 · 3!^5 · 4 circuits from a node of the complete graph on five
// units, and (4!)^4 chains through every two-kana word over four kana.
TEST(CountFamiliesTest, ClosedFormsOnHandWorkedValues) {
  EXPECT_EQ(testing::CompleteCircuitsFrom(2), 1);
  EXPECT_EQ(testing::CompleteCircuitsFrom(3), 3 * 1 * 2);
  EXPECT_EQ(testing::CompleteCircuitsFrom(5), 125 * 7776 * 4);
  EXPECT_EQ(testing::AllTwoKanaWords(4).count, 331776);
  EXPECT_EQ(testing::StarOfClusters({5, 2, 5}).count, 2 * 125 * 7776 * 4);
  EXPECT_EQ(testing::DisjointCycles(100, 10).count, 1000);
}

// Two interchangeable routes from か to た, of two copies each: many
// longest multisets once not every word fits; counted by brute force.
KnownCount TwoRoutes() {
  KnownCount known;
  known.items = testing::SjisList({"かさ", "さた", "かな", "なた", "たか", "かさ", "さた", "かな", "なた"});
  const literal::PlainLongest brute = literal::PlainLongestUnder(known.items, EndRules{});
  known.length = brute.length;
  known.count = mpz_class(std::to_string(brute.count));
  return known;
}

// The routes beside a circuit of five on kana of its own, as long as they
// and listed first: held to one multiset, counting lists the circuit in
// full and leaves the routes to the samples.
KnownCount CircuitBesideTwoRoutes() {
  KnownCount known = TwoRoutes();
  for (const std::string& word : testing::SjisList({"あい", "いう", "うえ", "えお", "おあ"}))
    known.items.push_back(word);
  const literal::PlainLongest brute = literal::PlainLongestUnder(known.items, EndRules{});
  known.length = brute.length;
  known.count = mpz_class(std::to_string(brute.count));
  return known;
}

// Counting held to one multiset gives a lower bound and an estimate from
// samples of the multisets left; on lists whose count is known, the count
// lies within the factor the estimate states, the estimate is never below
// the bound, and a seed always gives the same estimate, on any number of
// threads. The samples are
// held to a budget of 4, narrower than these trees, so that they estimate
// rather than list.
TEST(CountFamiliesTest, TheKnownCountLiesWithinTheStatedFactor) {
  std::vector<FamilyCase> cases = FamilyCases();
  cases.push_back({"routes through さ or な", TwoRoutes(), true});
  cases.push_back({"a circuit beside the routes", CircuitBesideTwoRoutes(), true});
  int estimated = 0;
  for (const FamilyCase& test : cases) {
    SCOPED_TRACE(test.name);
    SolverOptions options;
    options.count = true;
    options.max_multisets = 1;
    options.estimate_budget = 8;
    const SolverResult result = SolveLongestChain(test.known.items, options);
    ASSERT_EQ(result.outcome, SolverOutcome::kProven);
    EXPECT_EQ(result.length, test.known.length);
    if (result.count_state == CountState::kExact) {
      // One multiset (or alike copies of one) was all there was, or the
      // samples met every multiset.
      EXPECT_EQ(result.count, test.known.count.get_str());
      EXPECT_TRUE(result.estimate.empty());
      continue;
    }
    ASSERT_FALSE(result.estimate.empty());
    ++estimated;
    EXPECT_EQ(result.estimate_budget, 8);
    const mpz_class estimate(result.estimate);
    EXPECT_GE(estimate, mpz_class(result.count));
    EXPECT_LE(mpz_class(result.count), test.known.count);
    const mpf_class factor(result.estimate_factor);
    EXPECT_GE(result.estimate_factor, 1.0);
    EXPECT_LE(mpf_class(estimate), mpf_class(test.known.count) * factor) << result.estimate;
    EXPECT_GE(mpf_class(estimate) * factor, mpf_class(test.known.count)) << result.estimate;
    // The same on one thread and on several: the samples are seeded by
    // their number, not by the thread that draws them.
    for (const int threads : {1, 3}) {
      SolverOptions on_threads = options;
      on_threads.sample_threads = threads;
      const SolverResult again = SolveLongestChain(test.known.items, on_threads);
      EXPECT_EQ(again.estimate, result.estimate) << threads << " threads";
      EXPECT_EQ(again.estimate_factor, result.estimate_factor) << threads << " threads";
      EXPECT_EQ(again.estimate_samples, result.estimate_samples) << threads << " threads";
    }
  }
  // The star of 100 clusters; samples of 8 meet every multiset of the
  // others.
  EXPECT_GE(estimated, 1);
}

// Samples that meet every multiset of what the listing left are the count
// itself: exact, with no estimate.
TEST(CountFamiliesTest, SamplesThatMeetEveryMultisetAreTheExactCount) {
  const KnownCount known = testing::StarOfClusters(testing::MixedClusterSizes(12));
  SolverOptions options;
  options.count = true;
  options.max_multisets = 1;
  options.estimate_budget = 4096;
  const SolverResult result = SolveLongestChain(known.items, options);
  EXPECT_EQ(result.count_state, CountState::kExact);
  EXPECT_EQ(result.count, known.count.get_str());
  EXPECT_TRUE(result.estimate.empty());
}

}  // namespace
}  // namespace kototsuna
