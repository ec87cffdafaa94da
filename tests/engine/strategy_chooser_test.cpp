// Which path growth takes: the layout of uses, the turn to depth-first
// enumeration and the phases two threads share.
#include "internal/strategy_chooser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kototsuna::chain_storage {
namespace {

// Pins the limits at which growth changes its method, by asking StrategyChooser with plain numbers
// instead of growing a real list. PathFor needs nothing but the bits of the largest group, while
// the other tests build a chooser from GrowthOptions and a word count. TurnsToDepthFirst remembers
// earlier calls, so its cases feed a run of lengths to one chooser in order.
TEST(StrategyChooserTest, PathFollowsTheLargestGroupsBits) {
  // A path of w words takes groups of up to 64w - 1 bits: 63 bits still fit one word, 64 need two.
  // There is no path of three words, so 128 bits go straight to four, and 256 leave states for
  // class chains.
  const struct {
    std::size_t group_bits;
    GrowthPath path;
  } cases[] = {
      {0, GrowthPath::kStates1},   {6, GrowthPath::kStates1},       {63, GrowthPath::kStates1},
      {64, GrowthPath::kStates2},  {127, GrowthPath::kStates2},     {128, GrowthPath::kStates4},
      {255, GrowthPath::kStates4}, {256, GrowthPath::kClassChains}, {5000, GrowthPath::kClassChains},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group_bits);
    EXPECT_EQ(StrategyChooser::PathFor(c.group_bits), c.path);
  }
  EXPECT_EQ(UseWordsOf(GrowthPath::kStates1), 1u);
  EXPECT_EQ(UseWordsOf(GrowthPath::kStates4), 4u);
  EXPECT_EQ(UseWordsOf(GrowthPath::kClassChains), 0u);
}

// The limit is inclusive: 10 parents split at a limit of 10, 9 do not. One thread never splits,
// not even at four times the engine's own limit.
TEST(StrategyChooserTest, SplitsOnlyLargePhasesAndOnlyWithTwoThreads) {
  const struct {
    unsigned threads;
    std::size_t split_states;  // 0: the engine's own
    std::size_t parents;
    bool splits;
  } cases[] = {
      {2, 0, StrategyChooser::kSplitStates - 1, false},
      {2, 0, StrategyChooser::kSplitStates, true},
      {1, 0, StrategyChooser::kSplitStates * 4, false},
      {2, 10, 9, false},
      {2, 10, 10, true},
      {8, 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parents);
    GrowthOptions options;
    options.threads = c.threads;
    options.split_states = c.split_states;
    // The word count is the same in every case, so the answer can differ only by the options and
    // the parents.
    StrategyChooser chooser(options, 100);
    EXPECT_EQ(chooser.SplitsPhase(c.parents), c.splits);
  }
}

// One length growth over states has made: its states and word chains.
struct Length {
  // Word chains over states is the merge ratio the cases turn on: {kProbe, 3 * kProbe} means three
  // chains a state.
  std::size_t states;
  std::uint64_t word_chains;
};

TEST(StrategyChooserTest, TurnsToDepthFirstOnceWhenStatesMergeLittle) {
  using Mode = GrowthOptions::DepthFirst;
  // Cases are written relative to the probe size, so they keep their meaning if the constant
  // changes.
  constexpr std::size_t kProbe = StrategyChooser::kDepthFirstProbeStates;
  const struct {
    const char* name;
    Mode mode;
    std::size_t words;
    std::vector<Length> lengths;
    std::vector<bool> turns;  // the answer after each length
  } cases[] = {
      {"small lengths tell nothing", Mode::kAuto, 100, {{10, 20}, {kProbe - 1, kProbe}}, {false, false}},
      {"little merge turns", Mode::kAuto, 100, {{10, 20}, {kProbe, 2 * kProbe}}, {false, true}},
      {"three chains per state stays", Mode::kAuto, 100, {{kProbe, 3 * kProbe}, {kProbe, kProbe}}, {false, false}},
      {"judged once", Mode::kAuto, 256, {{kProbe, 5 * kProbe}, {4 * kProbe, 4 * kProbe}}, {false, false}},
      {"too many words for byte cells", Mode::kAuto, 257, {{kProbe, kProbe}}, {false}},
      {"never", Mode::kNever, 100, {{kProbe, kProbe}}, {false}},
      {"always, at the first length", Mode::kAlways, 30, {{3, 300}, {3, 300}}, {true, false}},
      {"always, but not past byte cells", Mode::kAlways, 300, {{3, 3}}, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GrowthOptions options;
    options.depth_first = c.mode;
    StrategyChooser chooser(options, c.words);
    // The order of lengths matters: in auto mode the first length of at least kProbe states
    // settles the question, so three chains a state there keeps later lengths from turning even at
    // one chain a state.
    for (std::size_t i = 0; i < c.lengths.size(); ++i) {
      EXPECT_EQ(chooser.TurnsToDepthFirst(c.lengths[i].states, WideCount(c.lengths[i].word_chains)), c.turns[i])
          << "after length " << i;
    }
  }
}

// Sets hold 64 words per machine word and come in sizes 1, 2 and 4, so 129 words take four, not
// three.
TEST(StrategyChooserTest, EnumerationSetsCoverTheWords) {
  const struct {
    std::size_t words;
    std::size_t set_words;
  } cases[] = {{2, 1}, {64, 1}, {65, 2}, {128, 2}, {129, 4}, {256, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(StrategyChooser(GrowthOptions{}, c.words).DepthFirstSetWords(), c.set_words);
  }
}

// Default options leave the limit to the engine; a set value, here 7, comes back unchanged.
TEST(StrategyChooserTest, EnumerationLimitIsTheEnginesUnlessSet) {
  EXPECT_EQ(StrategyChooser(GrowthOptions{}, 10).depth_first_limit(), StrategyChooser::kDepthFirstLimit);
  GrowthOptions options;
  options.depth_first_chains = 7;
  EXPECT_EQ(StrategyChooser(options, 10).depth_first_limit(), 7u);
}

}  // namespace
}  // namespace kototsuna::chain_storage
