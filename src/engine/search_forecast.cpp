// Counting, or estimating by random probes, the class chains growth will meet.
//
// Growth's work is a tree: the chains of k classes are the nodes at depth k,
// each a child of the chain it extends. The top of the tree is counted node
// by node, breadth first, as long as it stays small; if the whole tree is
// that small the forecast is exact. Below the deepest level counted whole
// (the frontier), Knuth's estimator takes over: a probe starts at a frontier
// node and walks down, choosing one of the children at random at each node,
// and counts at each depth the product of the numbers of children it chose
// among, times the frontier's size. Averaged over many probes that product
// is the number of nodes at the depth, without bias. Starting from a counted
// frontier instead of the root keeps the estimate steady: the top levels,
// where one early choice would weigh most, have no variance at all.
//
// Below the counted top, growth itself counts as many lengths as a third
// of a second allows, and the lengths below those are taken from the
// counted growth factors and the probes together (ExtrapolateFromCounted),
// each with a range that widens with its distance from the last count.
//
// A class chain stands for the word chains made by choosing distinct words
// of each class in turn: a class with s words used the j-th time has s - j + 1
// words left. A node carries that product, so word chains are counted along
// with class chains.
#include "engine/search_forecast.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/chain_growth.h"
#include "engine/memory_budget.h"
#include "internal/cells.h"
#include "internal/narrow.h"

namespace kototsuna {
namespace {

// Bytes growth stores per class chain: its last class and its number of
// children, one byte each where they fit one, two beyond.
double BytesPerClassChain(std::size_t words) { return chain_storage::WordsFitByteCells(words) ? 2 : 4; }

// Bytes the longest chains take as compact result lines, per chain.
constexpr double kResultBytesPerChain = 1.5;

// Seconds of growth per stored class chain, calibrated on this machine (two
// shared cores, the test build) with the engine that stores every word
// chain: whole runs over seeded lists of 30 to 100 words whose classes have
// one or two words, so that stored word chains and class chains nearly
// agree, took 35 to 45 ns per stored chain (0.08 s for 1.9 million, 0.42 s
// for 10.4 million).
constexpr double kSecondsPerStoredChain = 40e-9;

// A probe's step down the tree takes about this long on the machine the
// growth figure was calibrated on (20 million steps in half a second).
constexpr double kSecondsPerProbeStep = 25e-9;

// Probing work allowed by default, in steps down the tree, per word of the
// list, with a floor and a ceiling. Real lists need many probes: their
// deep chains hang off few beginnings. On a 200-word dictionary sample,
// below a counted top of 2^18 class chains, 12 million steps (about 0.6 s
// here, so that the time limit seldom cuts them short) keep every length
// within a factor of 3.
constexpr std::size_t kStepsPerWord = 100000;
constexpr std::size_t kMinSteps = 40000;
constexpr std::size_t kMaxSteps = 12000000;

// The depth-first search for chains longer than the probes met gets this
// share of the probes' steps.
constexpr std::size_t kDeepSearchShare = 4;

// Probes between asking the run whether to stop: a probe is at most 24
// steps, so this is well under a millisecond.
constexpr std::uint64_t kProbesBetweenStopChecks = 256;

// Probes between looks at the estimates and the clock.
constexpr std::uint64_t kFirstCheckpoint = 256;
// Estimates that moved by less than this factor since the previous
// checkpoint (at half as many probes) have settled.
constexpr double kSettledRatio = 1.05;

std::uint32_t UnitCode(std::string_view unit) {
  std::uint32_t code = 0;
  for (const char c : unit) code = code << 8 | static_cast<unsigned char>(c);
  return code;
}

// The tree of class chains and one path down it, with each class's uses on
// the path.
class ClassTree {
 public:
  ClassTree(const WordTable& table, const WordClasses& classes)
      : classes_(classes), uses_(classes.size(), 0), head_(classes.size()), tail_(classes.size()) {
    for (std::size_t c = 0; c < classes.size(); ++c) {
      const WordRecord& first = table[classes.Members(c)[0]];
      head_[c] = UnitCode(first.head);
      tail_[c] = UnitCode(first.tail);
    }
  }

  std::size_t size() const { return classes_.size(); }
  std::size_t SizeOf(std::uint32_t c) const { return classes_.SizeOf(c); }
  // Words of class c not yet on the path.
  std::size_t Left(std::uint32_t c) const { return classes_.SizeOf(c) - uses_[c]; }
  bool MayFollow(std::uint32_t c) const { return uses_[c] < classes_.SizeOf(c); }
  const std::uint32_t* Successors(std::uint32_t c) const { return classes_.Successors(c); }
  std::size_t SuccessorCount(std::uint32_t c) const { return classes_.SuccessorCount(c); }

  void Push(std::uint32_t c) {
    assert(depth_ < kMaxChainLength && uses_[c] < classes_.SizeOf(c));
    path_[depth_++] = c;
    if (++uses_[c] == classes_.SizeOf(c)) used_up_[used_up_count_++] = c;
  }
  // Takes the last class off the path.
  void Pop() {
    const std::uint32_t c = path_[--depth_];
    if (uses_[c]-- == classes_.SizeOf(c)) --used_up_count_;
  }
  const std::uint32_t* Path() const { return path_.data(); }
  void Clear() {
    for (std::size_t i = 0; i < depth_; ++i) uses_[path_[i]] = 0;
    depth_ = 0;
    used_up_count_ = 0;
  }

  // The children of the path's last class c: its successors less the
  // classes the path has used up. Only classes on the path can be used up,
  // so this looks at at most 24 of them, however many successors c has.
  std::size_t ChildCount(std::uint32_t c) const {
    std::size_t children = classes_.SuccessorCount(c);
    for (std::size_t i = 0; i < used_up_count_; ++i) {
      const std::uint32_t used = used_up_[i];
      if (head_[used] == tail_[c] && (used != c || classes_.SizeOf(c) > 1)) --children;
    }
    return children;
  }

  // The child of c with number `index` (0 to ChildCount(c) - 1) in
  // successor order.
  std::uint32_t Child(std::uint32_t c, std::size_t index) const {
    const std::uint32_t* successors = classes_.Successors(c);
    for (std::size_t i = 0;; ++i) {
      if (MayFollow(successors[i]) && index-- == 0) return successors[i];
    }
  }

 private:
  const WordClasses& classes_;
  std::vector<std::uint8_t> uses_;  // a class is used at most 24 times
  std::vector<std::uint32_t> head_;
  std::vector<std::uint32_t> tail_;
  std::array<std::uint32_t, kMaxChainLength> path_{};
  std::size_t depth_ = 0;
  std::array<std::uint32_t, kMaxChainLength> used_up_{};  // classes on the path with no word left
  std::size_t used_up_count_ = 0;
};

// A counted class chain: its last class, the chain it extends, and the word
// chains it stands for.
struct Node {
  std::uint32_t parent;
  std::uint32_t last;
  double words;
};

constexpr std::uint32_t kRoot = 0xFFFFFFFFu;

// Counts the tree breadth first while it has at most `limit` nodes.
// Returns the nodes of the levels counted whole, level k being
// nodes[start[k - 1] .. start[k]); the last level in `start` is the
// frontier. `whole` says whether the tree ended within the limit.
std::vector<Node> CountTop(ClassTree& tree, std::size_t limit, std::vector<std::size_t>& start, bool& whole) {
  std::vector<Node> nodes;
  start = {0};
  for (std::uint32_t c = 0; c < tree.size(); ++c) nodes.push_back({kRoot, c, static_cast<double>(tree.SizeOf(c))});
  start.push_back(nodes.size());
  whole = false;
  for (int depth = 1; depth < kMaxChainLength; ++depth) {
    const std::size_t begin = start[static_cast<std::size_t>(depth - 1)];
    const std::size_t end = start[static_cast<std::size_t>(depth)];
    for (std::size_t i = begin; i < end; ++i) {
      for (std::uint32_t n = chain_storage::Narrow<std::uint32_t>(i); n != kRoot; n = nodes[n].parent) tree.Push(nodes[n].last);
      const std::uint32_t last = nodes[i].last;
      const std::uint32_t* successors = tree.Successors(last);
      for (std::size_t s = 0; s < tree.SuccessorCount(last); ++s) {
        const std::uint32_t next = successors[s];
        if (!tree.MayFollow(next)) continue;
        if (nodes.size() == limit) {
          tree.Clear();
          nodes.resize(end);
          return nodes;
        }
        nodes.push_back({chain_storage::Narrow<std::uint32_t>(i), next, nodes[i].words * static_cast<double>(tree.Left(next))});
      }
      tree.Clear();
    }
    if (nodes.size() == end) {
      whole = true;
      return nodes;
    }
    start.push_back(nodes.size());
  }
  whole = true;
  return nodes;
}

// The probes' random numbers: splitmix64, small and fast, and the same on
// every machine for a seed, which std::uniform_int_distribution is not.
class ProbeRandom {
 public:
  using result_type = std::uint64_t;
  explicit ProbeRandom(std::uint64_t seed) : state_(seed) {}
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return ~result_type{0}; }
  result_type operator()() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // A number in [0, n), by the high half of a 128-bit product.
  std::size_t Below(std::size_t n) {
    return static_cast<std::size_t>((static_cast<unsigned __int128>((*this)()) * n) >> 64);
  }

 private:
  std::uint64_t state_;
};

// Sums of the probes' products per depth.
struct ProbeSums {
  std::array<double, kMaxChainLength + 1> class_chains{};
  std::array<double, kMaxChainLength + 1> word_chains{};
  std::array<double, kMaxChainLength + 1> word_chain_squares{};
};

// The two figures the forecast's texts and the budget check rest on: the
// class chains stored in all and the longest chains' word chains.
struct KeyFigures {
  int reach = 0;
  double stored = 0;
  double longest = 0;
};

KeyFigures KeysOf(const SearchForecast& forecast) {
  KeyFigures keys;
  for (int k = 2; k <= kMaxChainLength; ++k) {
    if (forecast.stored[static_cast<std::size_t>(k)] <= 0) break;
    keys.reach = k;
    keys.stored += forecast.stored[static_cast<std::size_t>(k)];
  }
  if (keys.reach > 0) keys.longest = forecast.word_chains[static_cast<std::size_t>(keys.reach)];
  return keys;
}

bool Settled(double now, double before) {
  if (now == before) return true;
  if (now <= 0 || before <= 0) return false;
  return now / before < kSettledRatio && before / now < kSettledRatio;
}

// What a depth-first search below a chain met at each depth: true counts
// of the chains in that part of the tree, so lower bounds of the whole.
struct Found {
  std::array<double, kMaxChainLength + 1> class_chains{};
  std::array<double, kMaxChainLength + 1> word_chains{};
  int deepest = 0;
  std::array<std::uint32_t, kMaxChainLength> path{};  // a chain of `deepest` classes
};

// Visits the tree below the chain prefix[0 .. length) depth first, at most
// `budget` nodes; returns the nodes visited.
std::size_t SearchBelow(ClassTree& tree, const std::uint32_t* prefix, int length, std::size_t budget, Found& found) {
  std::array<double, kMaxChainLength + 1> words{};
  std::array<std::size_t, kMaxChainLength + 1> next{};
  words[0] = 1;
  tree.Clear();
  for (int k = 0; k < length; ++k) {
    words[static_cast<std::size_t>(k + 1)] =
        words[static_cast<std::size_t>(k)] * static_cast<double>(tree.Left(prefix[k]));
    tree.Push(prefix[k]);
  }
  std::size_t visited = 0;
  int depth = length;
  next[static_cast<std::size_t>(depth)] = 0;
  for (;;) {
    const std::uint32_t last = tree.Path()[depth - 1];
    std::size_t& at = next[static_cast<std::size_t>(depth)];
    if (depth < kMaxChainLength && at < tree.SuccessorCount(last) && visited < budget) {
      const std::uint32_t child = tree.Successors(last)[at++];
      if (!tree.MayFollow(child)) continue;
      words[static_cast<std::size_t>(depth + 1)] =
          words[static_cast<std::size_t>(depth)] * static_cast<double>(tree.Left(child));
      tree.Push(child);
      ++depth;
      ++visited;
      next[static_cast<std::size_t>(depth)] = 0;
      found.class_chains[static_cast<std::size_t>(depth)] += 1;
      found.word_chains[static_cast<std::size_t>(depth)] += words[static_cast<std::size_t>(depth)];
      if (depth > found.deepest) {
        found.deepest = depth;
        std::copy_n(tree.Path(), depth, found.path.begin());
      }
      continue;
    }
    if (depth == length) break;
    tree.Pop();
    --depth;
  }
  tree.Clear();
  return visited;
}

// The probes seldom meet chains much rarer than their neighbours, and the
// longest chains may be such. Searches the tree depth first below ever
// shorter beginnings of the deepest chain the probes met, for longer ones,
// within `budget` nodes, and takes their counts as the figures of the
// depths the probes never reached.
void ReachDeeper(ClassTree& tree, const std::uint32_t* deepest_path, SearchForecast& forecast, std::size_t budget) {
  const int probed = KeysOf(forecast).reach;
  if (probed < 2 || probed == kMaxChainLength) return;
  std::array<std::uint32_t, kMaxChainLength> path{};
  std::copy_n(deepest_path, probed, path.begin());
  int reach = probed;
  std::array<double, kMaxChainLength + 1> class_chains{};
  std::array<double, kMaxChainLength + 1> word_chains{};
  for (int keep = reach - 1; keep >= 1 && budget > 0 && reach < kMaxChainLength; --keep) {
    Found found;
    budget -= SearchBelow(tree, path.data(), keep, budget, found);
    for (int k = probed + 1; k <= found.deepest; ++k) {
      const std::size_t at = static_cast<std::size_t>(k);
      // Each search's counts are true within its part of the tree; the
      // largest is the best lower bound.
      class_chains[at] = std::max(class_chains[at], found.class_chains[at]);
      word_chains[at] = std::max(word_chains[at], found.word_chains[at]);
    }
    if (found.deepest > reach) {
      reach = found.deepest;
      path = found.path;
      keep = reach;  // from just above the new deepest chain again
    }
  }
  for (int k = probed + 1; k <= reach; ++k) {
    forecast.stored[static_cast<std::size_t>(k)] = class_chains[static_cast<std::size_t>(k)];
    forecast.word_chains[static_cast<std::size_t>(k)] = word_chains[static_cast<std::size_t>(k)];
  }
}

// Growth's cost in the counted forecast, calibrated on this machine (two
// shared cores, the test build): per stored state, including the pairs it
// tries; and per longest word chain, the output walk that writes it.
constexpr double kSecondsPerState = 150e-9;
constexpr double kSecondsPerLongestChain = 150e-9;

// Bytes the output walk holds per longest word chain: its last word and
// its share of the words before it, in the compact lists.
constexpr double kWalkBytesPerChain = 2.5;

// The memory and the time of a run that stores `stored` in all and hands
// over `longest` chains.
double MemoryOf(const SearchForecast& forecast, double stored, double longest) {
  return stored * forecast.bytes_per_stored + longest * forecast.bytes_per_longest_chain;
}

double SecondsOf(const SearchForecast& forecast, double stored, double longest) {
  return stored * forecast.seconds_per_stored + longest * forecast.seconds_per_longest_chain;
}

void Finish(SearchForecast& forecast) {
  const KeyFigures keys = KeysOf(forecast);
  forecast.reach = keys.reach;
  forecast.stored_in_all = keys.stored;
  // What is stored is put in the same range as the word chains of its length.
  double stored_low = 0;
  double stored_high = 0;
  for (int k = 2; k <= keys.reach; ++k) {
    const std::size_t at = static_cast<std::size_t>(k);
    const double central = forecast.word_chains[at];
    const double low = k <= forecast.counted_length || central <= 0 ? 1 : forecast.word_chains_low[at] / central;
    const double high = k <= forecast.counted_length || central <= 0 ? 1 : forecast.word_chains_high[at] / central;
    stored_low += forecast.stored[at] * low;
    stored_high += forecast.stored[at] * high;
  }
  const std::size_t reach = static_cast<std::size_t>(keys.reach);
  const double longest_low = keys.reach > 0 ? forecast.word_chains_low[reach] : 0;
  const double longest_high = keys.reach > 0 ? forecast.word_chains_high[reach] : 0;
  forecast.memory_bytes = MemoryOf(forecast, keys.stored, keys.longest);
  forecast.memory_bytes_low = MemoryOf(forecast, stored_low, longest_low);
  forecast.memory_bytes_high = MemoryOf(forecast, stored_high, longest_high);
  forecast.seconds = SecondsOf(forecast, keys.stored, keys.longest);
  forecast.seconds_low = SecondsOf(forecast, stored_low, longest_low);
  forecast.seconds_high = SecondsOf(forecast, stored_high, longest_high);
}

// Every counted length's range is the count itself.
void CollapseCountedRanges(SearchForecast& forecast) {
  for (int k = 1; k <= kMaxChainLength; ++k) {
    const std::size_t at = static_cast<std::size_t>(k);
    if (k > forecast.counted_length && !forecast.exact) continue;
    forecast.word_chains_low[at] = forecast.word_chains_high[at] = forecast.word_chains[at];
  }
}

// Counts what growth meets by running it without its output walk, and
// fills in the exact forecast; false when growth would try more than
// `limit` pairs or needs more than a small budget.
bool CountByGrowth(const WordTable& table, const ForecastOptions& forecast_options, SearchForecast& forecast) {
  GrowthOptions options;
  options.memory_budget_bytes = std::min(std::size_t{64} << 20, forecast_options.early_growth_budget_bytes);
  options.resident_cap = forecast_options.resident_cap;
  const std::unique_ptr<CountedGrowth> counted = CountGrowth(table, options, forecast_options.state_count_limit);
  if (!counted) return false;
  forecast = ForecastFromGrowth(table, counted->counts());
  return true;
}

// How wide an estimate's range is: a probe average's spread, as so many
// of its standard errors, and a factor for every length below the
// deepest counted one, for what the probes cannot see (chains far rarer
// than their neighbours, which the spread of a few million probes misses).
// On the small probed lists of the tests, 99 of 100 estimated lengths fall
// within it.
constexpr double kStandardErrors = 3;
constexpr double kWidthPerLength = 0.25;  // as a natural logarithm
// Lengths only the depth-first search below the deepest probe reached
// hold at least what it found, and are not bounded above by anything the
// probes saw.
constexpr double kUnprobedHighFactor = 1000;

double LogWidth(int lengths_beyond_count, double relative_error) {
  return std::log1p(kStandardErrors * relative_error) + kWidthPerLength * lengths_beyond_count;
}

// The ranges of the lengths the probes estimated, from their spread.
void SetEstimateRanges(const ProbeSums& sums, std::uint64_t probes, SearchForecast& forecast) {
  const double n = static_cast<double>(probes);
  for (int k = forecast.counted_length + 1; k <= kMaxChainLength; ++k) {
    const std::size_t at = static_cast<std::size_t>(k);
    const double central = forecast.word_chains[at];
    if (central <= 0) continue;
    if (sums.word_chains[at] <= 0) {  // found by the depth-first search alone
      forecast.word_chains_low[at] = central;
      forecast.word_chains_high[at] = central * kUnprobedHighFactor;
      continue;
    }
    const double mean = sums.word_chains[at] / n;
    const double variance = std::max(0.0, sums.word_chain_squares[at] / n - mean * mean);
    const double width = std::exp(LogWidth(k - forecast.counted_length, std::sqrt(variance / n) / mean));
    forecast.word_chains_low[at] = central / width;
    forecast.word_chains_high[at] = central * width;
  }
}

// Takes the count of the chains of `length` words (`stored` of them
// stored, 0 when not known) into an estimated forecast: the lengths below
// move by the factor the estimate was off at `length`, their ranges
// narrowed by the width the estimate had there.
void TakeCount(SearchForecast& forecast, int length, double count, double stored) {
  const std::size_t at = static_cast<std::size_t>(length);
  const double estimate = forecast.word_chains[at];
  if (count <= 0) {
    // The chains end before `length`: every length is known.
    for (int k = length; k <= kMaxChainLength; ++k) {
      forecast.word_chains[static_cast<std::size_t>(k)] = 0;
      forecast.stored[static_cast<std::size_t>(k)] = 0;
    }
    forecast.counted_length = kMaxChainLength;
    CollapseCountedRanges(forecast);
    return;
  }
  const double ratio = estimate > 0 ? count / estimate : 1;
  const double stored_ratio = stored > 0 && forecast.stored[at] > 0 ? stored / forecast.stored[at] : ratio;
  const double high_width = estimate > 0 ? std::log(forecast.word_chains_high[at] / estimate) : 0;
  const double low_width = estimate > 0 ? std::log(estimate / forecast.word_chains_low[at]) : 0;
  for (int k = length + 1; k <= kMaxChainLength; ++k) {
    const std::size_t below = static_cast<std::size_t>(k);
    const double central = forecast.word_chains[below];
    if (central <= 0) break;
    const double least = kWidthPerLength * (k - length);
    const double high = std::max(std::log(forecast.word_chains_high[below] / central) - high_width, least);
    const double low = std::max(std::log(central / forecast.word_chains_low[below]) - low_width, least);
    forecast.word_chains[below] = central * ratio;
    forecast.word_chains_high[below] = central * ratio * std::exp(high);
    forecast.word_chains_low[below] = central * ratio / std::exp(low);
    forecast.stored[below] *= stored_ratio;
  }
  if (stored > 0) {
    forecast.stored[at] = stored;
  } else if (estimate > 0) {
    forecast.stored[at] *= ratio;
  } else {
    // A length the probes never met: stored as densely as the one before.
    const std::size_t before = at - 1;
    forecast.stored[at] =
        forecast.word_chains[before] > 0 ? count * forecast.stored[before] / forecast.word_chains[before] : count;
  }
  forecast.word_chains[at] = forecast.word_chains_low[at] = forecast.word_chains_high[at] = count;
  forecast.counted_length = length;
}

// On real lists the counted lengths' growth factors (the chains of k words
// per chain of k - 1) fall steadily from about 2 or 3 at the middle lengths
// towards 1 at 24, in a line that bends now one way, now the other; the
// probes, which seldom reach the deepest lengths by the paths that hold
// most of their chains, are off there by up to 300 times either way. Below
// the deepest counted length the forecast takes the median of three
// guesses: the probes, and the factors going on in a straight line and in
// a geometric one through the last three counted factors. Measured on 8
// SKK samples counted 10 to 16 lengths deep whose runs ended (163 lengths
// beyond the count): the longest count within 3 times on 7, and every
// length within e^(0.047 d^1.5) at d lengths beyond the count.
constexpr int kFactorsFitted = 3;
constexpr int kFarthestExtrapolation = 14;
constexpr double kExtrapolationWidth = 0.06;  // of the range's natural logarithm, per d^1.5

// A line through the points (k, value[k]) for k from `first` to `last`.
struct Line {
  double intercept = 0;
  double slope = 0;
  double At(int k) const { return intercept + slope * k; }
};

template <typename Value>
Line FitLine(int first, int last, Value value) {
  double sum_k = 0, sum_v = 0, sum_kk = 0, sum_kv = 0;
  for (int k = first; k <= last; ++k) {
    sum_k += k;
    sum_v += value(k);
    sum_kk += static_cast<double>(k) * k;
    sum_kv += k * value(k);
  }
  const double n = last - first + 1;
  Line line;
  line.slope = (n * sum_kv - sum_k * sum_v) / (n * sum_kk - sum_k * sum_k);
  line.intercept = (sum_v - line.slope * sum_k) / n;
  return line;
}

// The median of three guesses, the geometric mean of two: a guess far off
// either way does not drag the others with it.
double MiddleGuess(double* guesses, std::size_t count) {
  std::sort(guesses, guesses + count);
  if (count == 3) return guesses[1];
  return count == 2 ? std::sqrt(guesses[0] * guesses[1]) : guesses[0];
}

// Takes the lengths below the deepest counted one from the counted growth
// factors and the probes together, when the longest is near enough.
void ExtrapolateFromCounted(SearchForecast& forecast) {
  const int counted = forecast.counted_length;
  const int reach = KeysOf(forecast).reach;
  const int first = counted - kFactorsFitted + 1;
  // Measured only where the chains go on to 24: where they end sooner, the
  // factors fall to 0 in ways the line does not follow.
  if (reach < kMaxChainLength || counted >= reach || first - 1 < 2 || reach - counted > kFarthestExtrapolation) {
    return;
  }
  const auto& chains = forecast.word_chains;
  const auto factor = [&](int k) {
    return chains[static_cast<std::size_t>(k)] / chains[static_cast<std::size_t>(k - 1)];
  };
  for (int k = first - 1; k <= counted; ++k) {
    if (chains[static_cast<std::size_t>(k)] <= 0) return;
  }
  const Line straight = FitLine(first, counted, factor);
  const Line geometric = FitLine(first, counted, [&](int k) { return std::log(factor(k)); });
  double by_line = chains[static_cast<std::size_t>(counted)];
  double by_ratio = by_line;
  bool line_ends = false;  // the straight line fell to 0 before the probes' longest length
  for (int k = counted + 1; k <= reach; ++k) {
    const std::size_t at = static_cast<std::size_t>(k);
    line_ends = line_ends || straight.At(k) <= 0;
    by_line *= std::max(straight.At(k), 0.0);
    by_ratio *= std::exp(geometric.At(k));
    std::array<double, 3> guesses{};
    std::size_t count_of_guesses = 0;
    guesses[count_of_guesses++] = by_ratio;
    if (!line_ends) guesses[count_of_guesses++] = by_line;
    if (chains[at] > 0) guesses[count_of_guesses++] = chains[at];
    const double count = std::max(MiddleGuess(guesses.data(), count_of_guesses), 1.0);  // the probes met such chains
    if (chains[at] > 0) forecast.stored[at] *= count / chains[at];
    const double width = std::exp(kExtrapolationWidth * std::pow(k - counted, 1.5));
    forecast.word_chains[at] = count;
    forecast.word_chains_low[at] = count / width;
    forecast.word_chains_high[at] = count * width;
  }
}

// Growth's first phases as they are reported, and whether it came to its
// output walk (every length counted).
class EarlyPhases final : public SearchObserver {
 public:
  void PhaseStarted(int phase, const WideCount& count) override {
    if (phase < 3) return;
    word_chains[static_cast<std::size_t>(phase - 1)] = count.ToDouble();
    counted_length = phase - 1;
  }
  void OutputStep(int) override { output_began = true; }

  std::array<double, kMaxChainLength + 1> word_chains{};
  int counted_length = 0;
  bool output_began = false;
};

// Stops early growth once it has tried its pairs, when its output walk
// begins, or when the run asks for a stop.
class EarlyGrowthPoll final : public StopPoll {
 public:
  EarlyGrowthPoll(std::uint64_t pair_limit, StopPoll* run_poll, const EarlyPhases& phases)
      : StopPoll(kPairsBetweenChecks), pair_limit_(pair_limit), run_poll_(run_poll), phases_(phases) {}
  bool run_stopped() const { return run_stopped_; }
  // The pairs ran out before growth came to its output walk.
  bool limit_reached() const { return limit_reached_; }

 protected:
  bool Check() override {
    pairs_ += kPairsBetweenChecks;
    if (run_poll_ != nullptr && run_poll_->CheckNow()) run_stopped_ = true;
    limit_reached_ = limit_reached_ || (pairs_ >= pair_limit_ && !phases_.output_began);
    return run_stopped_ || limit_reached_ || phases_.output_began;
  }

 private:
  static constexpr std::uint32_t kPairsBetweenChecks = 4096;
  std::uint64_t pair_limit_;
  StopPoll* run_poll_;
  const EarlyPhases& phases_;
  std::uint64_t pairs_ = 0;
  bool run_stopped_ = false;
  bool limit_reached_ = false;
};

// The whole run's cost per longest chain where the forecast is estimated:
// on the 9 SKK samples whose runs ended (26 million to 630 million longest
// chains, kototsuna-search --keys in the test build), the peak resident
// memory was 4.2 to 7.2 bytes per longest chain and the time 45 to 65 ns,
// growth included; what is stored adds its class chains' few bytes and
// tens of nanoseconds.
constexpr double kEstimatedBytesPerLongestChain = 5;
constexpr double kEstimatedSecondsPerLongestChain = 50e-9;

// Grows the first lengths within `options.early_growth_pairs` pairs and
// `options.early_growth_budget_bytes` and takes their counts into the
// estimate; the states they stored set the cost per stored chain. False
// when the run asked for a stop.
bool CorrectByEarlyGrowth(const WordTable& table, const ForecastOptions& forecast_options, StopPoll* run_poll,
                          SearchForecast& forecast) {
  const std::uint64_t pair_limit = forecast_options.early_growth_pairs;
  GrowthOptions options;
  options.memory_budget_bytes = forecast_options.early_growth_budget_bytes;
  options.resident_cap = forecast_options.resident_cap;
  options.threads = 1;  // the same pairs tried, and so the same forecast, every time
  options.depth_first = GrowthOptions::DepthFirst::kNever;  // every phase reported as it comes
  EarlyPhases phases;
  EarlyGrowthPoll poll(pair_limit, run_poll, phases);
  std::optional<GrowthResult> grown;
  try {
    grown = GrowChains(table, phases, poll, options);
  } catch (const MemoryBudgetExceeded&) {
    // The phases reported so far are counted all the same.
  }
  if (poll.run_stopped()) return false;
  int counted = phases.counted_length;
  if (phases.output_began && !poll.limit_reached() && counted < kMaxChainLength) {
    // Growth came to its walk: the length after the last phase has no
    // chains, unless that phase was the last one growth has.
    const double next = grown ? grown->word_chains[static_cast<std::size_t>(counted + 1)].ToDouble() : 0;
    if (counted + 1 < kMaxChainLength || next > 0) phases.word_chains[static_cast<std::size_t>(++counted)] = next;
  }
  const auto states = [&](int k) {
    return grown ? static_cast<double>(grown->stored_by_length[static_cast<std::size_t>(k)]) : 0.0;
  };
  const int counted_before = forecast.counted_length;
  for (int k = counted_before + 1; k <= counted && forecast.counted_length < kMaxChainLength; ++k) {
    TakeCount(forecast, k, phases.word_chains[static_cast<std::size_t>(k)], states(k));
  }
  if (counted >= 2 && counted <= counted_before && states(counted) > 0) {
    // Growth stopped within the counted top: the lengths below it move
    // from class chains to states by the ratio growth's last length shows.
    const double ratio = states(counted) / forecast.stored[static_cast<std::size_t>(counted)];
    for (int k = counted + 1; k <= kMaxChainLength; ++k) forecast.stored[static_cast<std::size_t>(k)] *= ratio;
  }
  // Growth that came to its output walk counted every length.
  forecast.exact = forecast.counted_length == kMaxChainLength;
  // What is stored counts states from here on, as growth stores them: the
  // class chains of the counted top give way to them too.
  for (int k = 2; k <= counted; ++k) {
    if (states(k) > 0) forecast.stored[static_cast<std::size_t>(k)] = states(k);
  }
  forecast.bytes_per_longest_chain = kEstimatedBytesPerLongestChain;
  forecast.seconds_per_longest_chain = kEstimatedSecondsPerLongestChain;
  ExtrapolateFromCounted(forecast);
  return true;
}

// The top of the tree of class chains, counted level by level.
struct CountedTop {
  std::vector<Node> nodes;
  std::vector<std::size_t> start;  // level k is nodes[start[k - 1] .. start[k])
  bool whole = false;              // the tree ended within the count

  // The deepest level counted whole: the frontier the probes start from.
  int counted() const { return static_cast<int>(start.size()) - 1; }
};

// Counts the top of `tree`, at most `limit` nodes, into `forecast`: the
// class chains and word chains of every level counted whole, and the costs
// of growth over class chains.
CountedTop CountTopInto(ClassTree& tree, std::size_t limit, std::size_t words, SearchForecast& forecast) {
  CountedTop top;
  top.nodes = CountTop(tree, limit, top.start, top.whole);
  const int counted = top.counted();
  for (int k = 2; k <= counted; ++k) {
    for (std::size_t i = top.start[static_cast<std::size_t>(k - 1)]; i < top.start[static_cast<std::size_t>(k)]; ++i) {
      forecast.stored[static_cast<std::size_t>(k)] += 1;
      forecast.word_chains[static_cast<std::size_t>(k)] += top.nodes[i].words;
    }
  }
  forecast.exact = top.whole;
  forecast.counted_length = counted;
  forecast.bytes_per_stored = BytesPerClassChain(words);
  forecast.bytes_per_longest_chain = kResultBytesPerChain;
  forecast.seconds_per_stored = kSecondsPerStoredChain;
  forecast.seconds_per_longest_chain = kSecondsPerLongestChain;
  return top;
}

// Knuth's probes down the tree from the counted frontier, and what they
// have added up. The frontier's nodes are taken in a shuffled order, so
// that every node is started from once before any twice.
class FrontierProbes {
 public:
  FrontierProbes(ClassTree& tree, const CountedTop& top, std::uint64_t seed)
      : tree_(tree),
        nodes_(top.nodes),
        counted_(top.counted()),
        frontier_size_(top.start[static_cast<std::size_t>(counted_)] -
                       top.start[static_cast<std::size_t>(counted_ - 1)]),
        order_(frontier_size_),
        random_(seed) {
    const std::size_t frontier_begin = top.start[static_cast<std::size_t>(counted_ - 1)];
    for (std::size_t i = 0; i < frontier_size_; ++i) order_[i] = chain_storage::Narrow<std::uint32_t>(frontier_begin + i);
    // Fisher-Yates by hand: std::shuffle's order differs between libraries.
    for (std::size_t i = frontier_size_; i > 1; --i) std::swap(order_[i - 1], order_[random_.Below(i)]);
  }

  // Walks one probe down from the next frontier node, choosing among each
  // node's children at random, and adds its products per depth to sums().
  void ProbeOnce() {
    const std::uint32_t from = order_[probes_ % frontier_size_];
    int depth = counted_;
    std::array<std::uint32_t, kMaxChainLength> path{};
    std::uint32_t n = from;
    for (int k = depth; k >= 1; --k, n = nodes_[n].parent) path[static_cast<std::size_t>(k - 1)] = nodes_[n].last;
    for (int k = 0; k < depth; ++k) tree_.Push(path[static_cast<std::size_t>(k)]);
    steps_ += static_cast<std::size_t>(depth);
    double weight = static_cast<double>(frontier_size_);
    double words = nodes_[from].words;
    std::uint32_t last = nodes_[from].last;
    while (depth < kMaxChainLength) {
      const std::size_t children = tree_.ChildCount(last);
      if (children == 0) break;
      const std::uint32_t next = DrawChild(last, children);
      weight *= static_cast<double>(children);
      words *= static_cast<double>(tree_.Left(next));
      tree_.Push(next);
      last = next;
      ++depth;
      ++steps_;
      sums_.class_chains[static_cast<std::size_t>(depth)] += weight;
      sums_.word_chains[static_cast<std::size_t>(depth)] += weight * words;
      sums_.word_chain_squares[static_cast<std::size_t>(depth)] += (weight * words) * (weight * words);
    }
    if (depth > deepest_) {
      deepest_ = depth;
      std::copy_n(tree_.Path(), depth, deepest_path_.begin());
    }
    tree_.Clear();
    ++probes_;
  }

  std::uint64_t probes() const { return probes_; }
  std::size_t steps() const { return steps_; }
  const ProbeSums& sums() const { return sums_; }
  // The deepest chain a probe went down.
  const std::uint32_t* deepest_path() const { return deepest_path_.data(); }

 private:
  // One of the `children` of `last`, at random: drawn among the successors
  // until one may follow, or by a scan when most of them are used up.
  std::uint32_t DrawChild(std::uint32_t last, std::size_t children) {
    const std::size_t successors = tree_.SuccessorCount(last);
    if (children * 4 < successors) return tree_.Child(last, random_.Below(children));
    std::uint32_t next;
    do next = tree_.Successors(last)[random_.Below(successors)];
    while (!tree_.MayFollow(next));
    return next;
  }

  ClassTree& tree_;
  const std::vector<Node>& nodes_;
  int counted_;
  std::size_t frontier_size_;
  std::vector<std::uint32_t> order_;  // frontier nodes, shuffled
  ProbeRandom random_;
  ProbeSums sums_;
  std::size_t steps_ = 0;
  std::uint64_t probes_ = 0;
  std::array<std::uint32_t, kMaxChainLength> deepest_path_{};
  int deepest_ = 0;
};

// The probes' averages as the estimates of the lengths below the frontier.
void TakeProbeAverages(const FrontierProbes& probes, SearchForecast& forecast) {
  for (int k = forecast.counted_length + 1; k <= kMaxChainLength; ++k) {
    const std::size_t at = static_cast<std::size_t>(k);
    forecast.stored[at] = probes.sums().class_chains[at] / static_cast<double>(probes.probes());
    forecast.word_chains[at] = probes.sums().word_chains[at] / static_cast<double>(probes.probes());
  }
}

using ForecastClock = std::chrono::steady_clock;

// Probes until the estimates are worth their wait (below), `step_limit`
// steps are taken or `deadline` has passed, leaving the estimates in
// `forecast`; false when the run asked for a stop.
bool ProbeUntilSettled(FrontierProbes& probes, std::size_t step_limit, ForecastClock::time_point deadline,
                       StopPoll* run_poll, SearchForecast& forecast) {
  std::uint64_t checkpoint = kFirstCheckpoint;
  KeyFigures previous;
  bool have_previous = false;
  for (;;) {
    probes.ProbeOnce();
    if (run_poll != nullptr && probes.probes() % kProbesBetweenStopChecks == 0 && run_poll->CheckNow()) return false;
    if (probes.probes() < checkpoint && probes.steps() < step_limit) continue;
    TakeProbeAverages(probes, forecast);
    const KeyFigures now = KeysOf(forecast);
    const bool settled = have_previous && now.reach == previous.reach && Settled(now.stored, previous.stored) &&
                         Settled(now.longest, previous.longest);
    // Estimates that agree can still both be far too low: deep chains are
    // rare among the probes. So probing goes on until it has taken a
    // twentieth of the growth it forecasts, and stops at a tenth even when
    // the deepest figures still move; a search forecast to be quick is not
    // held up, a long one gets a forecast worth its wait.
    // Counted in steps, not read from the clock, so that a list always
    // gives the same forecast.
    const double probing_seconds = static_cast<double>(probes.steps()) * kSecondsPerProbeStep;
    const double growth_seconds = now.stored * kSecondsPerStoredChain;
    const bool enough =
        (settled && probing_seconds >= 0.05 * growth_seconds) || probing_seconds >= 0.1 * growth_seconds;
    if (enough || probes.steps() >= step_limit || ForecastClock::now() >= deadline) return true;
    previous = now;
    have_previous = true;
    checkpoint *= 2;
  }
}

}  // namespace

SearchForecast ForecastSearch(const WordTable& table, const WordClasses& classes, const ForecastOptions& options,
                              StopPoll* run_poll) {
  const ForecastClock::time_point deadline = ForecastClock::now() + options.time_limit;
  SearchForecast forecast;
  forecast.word_chains[1] = static_cast<double>(table.size());
  forecast.stored[1] = static_cast<double>(classes.size());
  if (options.state_count_limit > 0 && CountByGrowth(table, options, forecast)) {
    forecast.stored[1] = static_cast<double>(classes.size());
    return forecast;
  }
  ClassTree tree(table, classes);
  const CountedTop top =
      CountTopInto(tree, std::max(options.enumeration_limit, classes.size()), table.size(), forecast);
  if (top.whole || top.counted() == kMaxChainLength) {
    forecast.exact = true;
    CollapseCountedRanges(forecast);
    Finish(forecast);
    return forecast;
  }
  FrontierProbes probes(tree, top, options.seed);
  const std::size_t step_limit =
      options.step_limit != 0 ? options.step_limit : std::clamp(table.size() * kStepsPerWord, kMinSteps, kMaxSteps);
  if (!ProbeUntilSettled(probes, step_limit, deadline, run_poll, forecast)) {
    forecast.stopped = true;
    return forecast;
  }
  forecast.probes = probes.probes();
  ReachDeeper(tree, probes.deepest_path(), forecast, std::max(probes.steps(), kMinSteps) / kDeepSearchShare);
  SetEstimateRanges(probes.sums(), probes.probes(), forecast);
  CollapseCountedRanges(forecast);
  if (options.early_growth_pairs > 0 && !CorrectByEarlyGrowth(table, options, run_poll, forecast)) {
    forecast.stopped = true;
    return forecast;
  }
  Finish(forecast);
  return forecast;
}

SearchForecast ForecastFromGrowth(const WordTable& table, const GrowthResult& growth) {
  SearchForecast forecast;
  forecast.exact = true;
  forecast.word_chains[1] = static_cast<double>(table.size());
  if (growth.ending == GrowthEnding::kNoPair) return forecast;  // nothing to grow, hold or wait for
  forecast.reach = growth.longest_length;
  for (int k = 2; k <= growth.longest_length; ++k) {
    const std::size_t at = static_cast<std::size_t>(k);
    forecast.word_chains[at] = growth.word_chains[at].ToDouble();
    forecast.stored[at] = static_cast<double>(growth.stored_by_length[at]);
    forecast.stored_in_all += forecast.stored[at];
  }
  forecast.counted_length = kMaxChainLength;
  CollapseCountedRanges(forecast);
  forecast.bytes_per_stored =
      forecast.stored_in_all > 0 ? static_cast<double>(growth.peak_storage_bytes) / forecast.stored_in_all : 0;
  forecast.bytes_per_longest_chain = kWalkBytesPerChain;
  forecast.seconds_per_stored = kSecondsPerState;
  forecast.seconds_per_longest_chain = kSecondsPerLongestChain;
  Finish(forecast);
  return forecast;
}

SearchForecast RefineForecast(const SearchForecast& forecast, int length, double count) {
  SearchForecast refined = forecast;
  if (forecast.exact || length <= forecast.counted_length || length < 2 || length > kMaxChainLength) return refined;
  TakeCount(refined, length, count, 0);
  ExtrapolateFromCounted(refined);
  Finish(refined);
  return refined;
}

bool FarBeyondBudget(const SearchForecast& forecast) {
  return forecast.budget_bytes > 0 &&
         forecast.memory_bytes >= kForecastConsentFactor * static_cast<double>(forecast.budget_bytes);
}

}  // namespace kototsuna
