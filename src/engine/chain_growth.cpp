// PHASE2 to PHASE24: growing every chain of distinct linked words.
//
// Growth works on classes of interchangeable words (word_classes.h): words
// with the same head and tail can stand in for each other anywhere in a
// chain, so it extends chains of classes and counts, for each, the word
// chains it stands for. A class chain A A B, with A = {0, 2} and B = {1},
// stands for 2 × 1 × 1 word chains: 0 2 1 and 2 0 1.
//
// A class can only come back in a chain if it lies on a cycle of links
// together with the chain's last class. So the classes are split into
// their strongly connected groups (classes that can each reach each other
// through links, or a class that may follow itself); a chain enters a
// group, wanders in it and, once it leaves, can never come back. What a
// chain may still become therefore depends only on its last class and on
// how often it has used each class of that class's group: chains alike in
// both are one state (state_levels.h), extended once, whose weight adds up
// the word chains of all of them. Each phase extends every state of the
// previous length, in order, by each class that may follow its last class
// and still has a free word.
//
// The uses are kept as a bitset over the group: a class of s words has
// min(s, 24) bits, and a chain that uses it u times has the first u of them
// set. The class is used up when its last bit is set, and the word chains
// a child stands for are its parent's times s - u.
//
// Example, words しか かし した たし しま まし, each its own class, all in
// one group (from し a chain can go round through か, た or ま and come
// back). The chains しか→かし→した→たし→しま and した→たし→しか→かし→しま
// end alike and have used the same five words once each: they are one
// state of length 5, of weight 2, and its one child, with まし, is one
// state of weight 2 rather than two chains. Over real word lists the
// states of a length are tens to thousands of times fewer than its chains.
//
// Only the states that lead to the longest length are then walked into
// word chains, in list order (state_walk.h).
//
// When a group is too large for a bitset of 256 bits, growth instead keeps
// every class chain (chain_storage.h) and phase k walks the stored lists,
// entering each chain with children once and counting its classes as it
// goes; the longest class chains are then walked into word chains
// (longest_walk.h).
#include "engine/chain_growth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/search_limits.h"
#include "engine/word_classes.h"
#include "internal/chain_storage.h"
#include "internal/class_chain_growth.h"
#include "internal/class_groups.h"
#include "internal/class_pairs.h"
#include "internal/class_uses.h"
#include "internal/depth_first_growth.h"
#include "internal/grown_levels.h"
#include "internal/growth_ending.h"
#include "internal/longest_walk.h"
#include "internal/narrow.h"
#include "internal/picked_chains.h"
#include "internal/state_extension.h"
#include "internal/state_levels.h"
#include "internal/state_walk.h"
#include "internal/strategy_chooser.h"
#include "internal/use_layout.h"

namespace kototsuna {

// Lets growth hand the storage it built to a ChainSet.
struct ChainSetHandOver {
  static void Give(ChainSet& chains, std::unique_ptr<ChainSet::Storage> storage) {
    chains.storage_ = std::move(storage);
  }
};

namespace {

using chain_storage::ClassGroups;
using chain_storage::ClassPairs;
using chain_storage::ClassUses;
using chain_storage::GrowthPath;
using chain_storage::Level;
using chain_storage::LevelBuilder;
using chain_storage::LongerEnding;
using chain_storage::MemoryMeter;
using chain_storage::MeteredVector;
using chain_storage::Narrow;
using chain_storage::StorageOf;
using chain_storage::StrategyChooser;
using chain_storage::UseLayout;
using chain_storage::Value;
using chain_storage::WithWordCell;

}  // namespace

// One run of growth over the classes of a word table: it runs the stages
// (class pairs, groups, layout of uses) and the grower StrategyChooser
// picks, and leaves the output walk for Walk(). C holds a class number and
// a child count (ClassesFitByteCells).
//
// Its members are the run's context, which every stage reads or fills:
// the inputs, the run's figures, the storage and meter everything is
// counted on, and the stages' outputs. They live as long as the run
// because the output walk, and the meter's figures, need them.
template <typename C>
class Growth {
 public:
  // Grow() ends before the output walk and keeps what the walk needs;
  // Walk() then walks. GrowAndWalk() does both; a counted run grows first
  // and walks when it is replayed. With `record_pairs`, growth counts the
  // pairs each phase tries, for the replay's polls.
  Growth(const WordTable& table, const WordClasses& classes, SearchObserver& observer, StopPoll& poll,
         const GrowthOptions& options, bool record_pairs = false)
      : table_(table),
        classes_(classes),
        observer_(observer),
        poll_(poll),
        budget_(options.memory_budget_bytes ? *options.memory_budget_bytes : MemoryBudgetFromEnvironment()),
        record_pairs_(record_pairs),
        chooser_(options, table.size()),
        n_(table.size()),
        m_(classes.size()),
        memory_in_use_(options.memory_in_use),
        resident_cap_(options.resident_cap),
        storage_(std::make_unique<StorageOf<C>>(budget_, m_, memory_in_use_, resident_cap_)),
        meter_(storage_->meter),
        levels_(storage_->levels),
        pairs_(meter_),
        size_(meter_),
        groups_(meter_),
        layout_(meter_),
        uses_(meter_) {}

  // The kept states release into the storage's meter: they go first.
  ~Growth() { grown_ = std::monostate{}; }
  Growth(const Growth&) = delete;
  Growth& operator=(const Growth&) = delete;

  // PHASE2 to the longest length: the result's figures, without chains.
  GrowthResult Grow() {
    if (!GrowPairs()) return End({GrowthEnding::kStopped, 0});
    pairs_by_phase_[2] = classes_.LinkCount();
    if (levels_.At(2).last.empty()) return End({GrowthEnding::kNoPair, 0});
    pairs_.Index(classes_);
    groups_.Find(pairs_);
    layout_.PlaceClasses(groups_, size_);
    switch (StrategyChooser::PathFor(layout_.largest_group_bits)) {
      case GrowthPath::kStates1:
        return End(GrowStates<1>());
      case GrowthPath::kStates2:
        return End(GrowStates<2>());
      case GrowthPath::kStates4:
        return End(GrowStates<4>());
      case GrowthPath::kClassChains:
        break;
    }
    chain_storage::ClassChainGrowth<C> growth(levels_, meter_, pairs_, size_, uses_, observer_, poll_, result_,
                                              level_words_, record_pairs_ ? &pairs_by_phase_ : nullptr);
    return End(interchangeable_ ? growth.template Grow<true>() : growth.template Grow<false>());
  }

  // After Grow(): the output walk, when growth ended with chains, and the
  // result with them. The walk obeys `poll`: stopped, it hands nothing
  // over.
  GrowthResult Walk(StopPoll& poll, SearchObserver& observer) {
    bool walked = std::visit([&](auto& grown) { return WalkFrom(grown, poll, observer); }, grown_);
    grown_ = std::monostate{};
    if (walked && table_.PicksChains() && !result_.chains.empty()) walked = Pick(poll);
    if (!walked) StoppedInWalk();
    return std::move(result_);
  }

  // Grows and walks at once, as the run's own poll and observer have it;
  // the peak then covers what the walk added to growth's own meter.
  GrowthResult GrowAndWalk() {
    Grow();
    GrowthResult result = Walk(poll_, observer_);
    result.peak_storage_bytes = std::max(result.peak_storage_bytes, meter_.peak());
    return result;
  }

  // Pairs tried in each phase (with record_pairs).
  const std::array<std::uint64_t, kMaxChainLength + 1>& pairs_by_phase() const { return pairs_by_phase_; }

 private:
  unsigned Threads() { return chooser_.Threads(); }

  // The result's figures without its chains.
  GrowthResult Counts() const {
    GrowthResult counts;
    counts.ending = result_.ending;
    counts.longest_length = result_.longest_length;
    counts.peak_storage_bytes = result_.peak_storage_bytes;
    counts.stored_chains = result_.stored_chains;
    counts.word_chains = result_.word_chains;
    counts.stored_by_length = result_.stored_by_length;
    counts.phases_on_two_threads = result_.phases_on_two_threads;
    return counts;
  }

  GrowthResult End(LongerEnding end) {
    result_.ending = end.ending;
    result_.peak_storage_bytes = std::max(result_.peak_storage_bytes, meter_.peak());
    if (end.ending == GrowthEnding::kExhausted || end.ending == GrowthEnding::kFullLength) {
      result_.longest_length = end.longest;
      // Growth over states and the enumeration leave levels of their own.
      if (std::holds_alternative<std::monostate>(grown_)) grown_ = chain_storage::ClassChainLevels{};
    }
    return Counts();
  }

  // A stop during the output walk ends the run as a stop in growth would:
  // no length, no chains.
  void StoppedInWalk() {
    result_.ending = GrowthEnding::kStopped;
    result_.longest_length = 0;
    result_.chains = ChainSet();
  }

  // The output stage begins: growth's phases are over, and what is left
  // may be a long walk.
  void BeginOutput(SearchObserver& observer) {
    observer.OutputStep(1);
    result_.output_began = true;
  }

  // The output walk that suits what growth left; false when `poll`
  // stopped it.
  bool WalkFrom(std::monostate&, StopPoll&, SearchObserver&) { return true; }
  bool WalkFrom(chain_storage::ClassChainLevels&, StopPoll& poll, SearchObserver& observer) {
    return WithWordCell(n_, [&](auto cell) { return HandOver<decltype(cell)>(poll, observer); });
  }
  template <std::size_t W>
  bool WalkFrom(chain_storage::StateLevels<W>& states, StopPoll& poll, SearchObserver& observer) {
    return WithWordCell(n_, [&](auto cell) { return HandOverStates<W, decltype(cell)>(states, poll, observer); });
  }
  template <std::size_t V>
  bool WalkFrom(std::unique_ptr<chain_storage::DepthFirstGrowth<V>>& enumeration, StopPoll&, SearchObserver& observer) {
    BeginOutput(observer);
    HandOverEnumerated(*enumeration);  // kept as it enumerated: no walk to stop
    return true;
  }

  // The walked chains give way to those that meet the conditions growth
  // could not shape (PickChains), which may be shorter, or none. False
  // when `poll` stopped it.
  bool Pick(StopPoll& poll) {
    const std::size_t held = meter_.held() + result_.chains.HeldBytes();
    std::optional<chain_storage::PickedChains> picked = chain_storage::PickChains(
        table_, classes_, result_.chains, result_.longest_length, poll, held < budget_ ? budget_ - held : 0);
    if (!picked) return false;
    result_.longest_length = picked->length;
    result_.chains = ChainSet();
    if (picked->chains) ChainSetHandOver::Give(result_.chains, std::move(picked->chains));
    return true;
  }

  // The output walk: the longest class chains become word chains, held
  // on what is left of the budget. False when `poll` stopped it.
  template <typename T>
  bool HandOver(StopPoll& poll, SearchObserver& observer) {
    BeginOutput(observer);
    chain_storage::WalkProgress progress(
        observer, result_.word_chains[static_cast<std::size_t>(result_.longest_length)].ToDouble());
    const std::size_t class_bytes = meter_.held();
    MemoryMeter walk_meter(budget_ - class_bytes, memory_in_use_, resident_cap_);
    chain_storage::LongestWalk<C, T> walk(levels_, classes_, n_, walk_meter);
    const bool walked = walk.Run(poll, &progress);
    result_.peak_storage_bytes = std::max(result_.peak_storage_bytes, class_bytes + walk_meter.peak());
    if (!walked) return false;
    const std::size_t walking = walk_meter.held() - walk.kept_bytes();
    auto chains = walk.TakeLongest(budget_ - class_bytes - walking, table_.slot_width());
    result_.peak_storage_bytes =
        std::max(result_.peak_storage_bytes, class_bytes + walk_meter.held() + chains->HeldBytes());
    ChainSetHandOver::Give(result_.chains, std::move(chains));
    return true;
  }

  // Whether class c's words may begin a chain: the conditions that a
  // chain's beginning decides read a word's head, or name a word that is
  // a class of its own.
  bool MayBegin(std::size_t c) const { return table_[classes_.Members(c)[0]].may_begin; }

  // PHASE2: for each class a, the classes that may follow it. The label
  // counts words, and the pairs of words are counted for PHASE3's label.
  // False on a stop.
  bool GrowPairs() {
    size_.Assign(m_, 0);
    for (std::size_t c = 0; c < m_; ++c) {
      size_[c] = Narrow<std::uint32_t>(classes_.SizeOf(c));
      interchangeable_ = interchangeable_ || size_[c] > 1;
    }
    observer_.PhaseStarted(2, table_.BeginnerCount());
    Level<C>& pairs = levels_.Add();
    LevelBuilder<C> builder(pairs, meter_, m_);
    // At most n × n pairs of words: 64 bits hold them for any list of
    // fewer than 2^32 words.
    std::uint64_t word_pairs = 0;
    for (std::size_t a = 0; a < m_; ++a) {
      C* const slots = builder.Slots();
      C* out = slots;
      const std::uint32_t* successors = classes_.Successors(a);
      // A class that may not begin a chain still has its pairs tried, so
      // that the polls do not depend on the conditions.
      const bool begins = MayBegin(a);
      for (std::size_t i = 0; i < classes_.SuccessorCount(a); ++i) {
        if (poll_.Poll()) return false;
        if (!begins) continue;
        const std::uint32_t b = successors[i];
        *out++ = Narrow<C>(b);
        word_pairs += std::uint64_t{size_[a]} * (b == a ? size_[a] - 1 : size_[b]);
      }
      builder.Close(static_cast<std::size_t>(out - slots));
    }
    builder.Flush();
    pairs.ShrinkToFit();
    result_.stored_chains += pairs.last.size();
    result_.stored_by_length[2] = pairs.last.size();
    result_.word_chains[2] = word_pairs;
    level_words_ = word_pairs;
    return true;
  }

  // PHASE2's states and PHASE3 to PHASE24 over states of W 64-bit words of
  // class uses (state_levels.h). Each phase extends every state of the
  // previous length by each class that may follow its last class and still
  // has a free word; extensions that end alike meet in one state, whose
  // weight adds up the word chains of all. On an ending with chains, the
  // grown levels are left in grown_.
  template <std::size_t W>
  LongerEnding GrowStates() {
    using StateLevel = chain_storage::StateLevel<W>;
    layout_.PlacePairs(pairs_, groups_, 64 * W - 1);
    std::vector<std::unique_ptr<StateLevel>> states;
    states.reserve(kMaxChainLength);
    states.push_back(FirstStates<W>());
    LongerEnding end{GrowthEnding::kFullLength, kMaxChainLength};
    result_.stored_chains = 0;  // states, from length 2 on
    std::optional<chain_storage::StateIndex<W>> index;
    // Holds the arrays of uses and weights of the last level grown from,
    // for the next level to fill: a small search's phases are many and
    // short, and would otherwise allocate fresh arrays for each.
    auto given = std::make_unique<StateLevel>(meter_);
    chain_storage::StateExtension<W> extension(pairs_, groups_, layout_, size_, meter_, poll_, budget_);
    for (int k = 2; k <= kMaxChainLength; ++k) {
      // PHASE2's label was given by GrowPairs, which also asked the poll.
      if (k >= 3) observer_.PhaseStarted(k, level_words_);
      StateLevel& parents = *states.back();
      auto level = std::make_unique<StateLevel>(meter_);
      level->sets.Swap(given->sets);
      level->weights.Swap(given->weights);
      if (!ExtendPhase<W>(k, extension, parents, *level, index)) return {GrowthEnding::kStopped, 0};
      if (level->size() == 0) {
        end = {GrowthEnding::kExhausted, k - 1};
        break;
      }
      result_.stored_chains += level->size();
      result_.stored_by_length[static_cast<std::size_t>(k)] = level->size();
      level_words_ = level->weights.Total();
      result_.word_chains[static_cast<std::size_t>(k)] = level_words_;
      parents.KeepForWalkGiving(*given);
      states.push_back(std::move(level));
      if (k < kMaxChainLength && chooser_.TurnsToDepthFirst(states.back()->size(), level_words_)) {
        if (const std::optional<LongerEnding> enumerated = EnumerateAfter(k)) return *enumerated;
      }
    }
    // Before the walk, whose budget is what growth leaves.
    index.reset();
    given.reset();
    for (auto& level : states) level->KeepForWalk();
    grown_ = std::move(states);
    return end;
  }

  // Length 1: one state per class that may begin a chain, in class order.
  template <std::size_t W>
  std::unique_ptr<chain_storage::StateLevel<W>> FirstStates() {
    using Set = ClassUses<W>;
    auto first = std::make_unique<chain_storage::StateLevel<W>>(meter_);
    first->Reserve(m_);
    for (std::size_t c = 0; c < m_; ++c) {
      if (!MayBegin(c)) continue;
      first->Add(Narrow<std::uint32_t>(c),
                 groups_.cyclic[c] != 0 ? Set::Empty().WithUse(layout_.base[c], 0) : Set::Empty());
      first->weights.Add(first->size() - 1, size_[c]);
    }
    return first;
  }

  // PHASE k: extends `parents` into `level`, on one thread or two, through
  // the index all phases share (made here for the first). False on a stop.
  template <std::size_t W>
  bool ExtendPhase(int k, chain_storage::StateExtension<W>& extension, chain_storage::StateLevel<W>& parents,
                   chain_storage::StateLevel<W>& level, std::optional<chain_storage::StateIndex<W>>& index) {
    // Every pair tried: at least as many as the children.
    std::size_t pairs = 0;
    for (std::size_t state = 0; state < parents.size(); ++state) pairs += pairs_.count[parents.last[state]];
    // Room for about as many states as the parents: most levels grow, few
    // by much more.
    level.Reserve(parents.size());
    // One index for all phases, for the same reason as the given arrays.
    if (!index) {
      index.emplace(meter_, parents.size(), m_);
    } else {
      index->Reset(parents.size());
    }
    parents.child_start.Resize(parents.size() + 1);
    const bool polled = k >= 3;
    if (!chooser_.SplitsPhase(parents.size())) {
      parents.children.Resize(pairs);
      const std::optional<std::uint32_t> placed =
          extension.ExtendStates(parents, level, *index, parents.children, parents.child_start, polled, poll_);
      if (!placed) return false;
      parents.children.Truncate(*placed);
      parents.child_start[parents.size()] = *placed;
    } else if (extension.ExtendInTwo(parents, level, *index, pairs, polled)) {
      ++result_.phases_on_two_threads;
    } else {
      return false;
    }
    if (record_pairs_ && k >= 3) pairs_by_phase_[static_cast<std::size_t>(k)] = pairs;
    return true;
  }

  // EnumerateAfter with sets as wide as the list needs.
  std::optional<LongerEnding> EnumerateAfter(int grown) {
    switch (chooser_.DepthFirstSetWords()) {
      case 1:
        return EnumerateAfter<1>(grown);
      case 2:
        return EnumerateAfter<2>(grown);
      default:
        return EnumerateAfter<4>(grown);
    }
  }

  // Visits every chain depth first (DepthFirstGrowth), growth over states
  // having made the chains of up to `grown` words, and ends the run with
  // what it finds: the labels of the phases after `grown`, the counts and
  // the longest chains. Nothing when it would visit more than
  // depth_first_chains_ chains; growth over states then goes on.
  template <std::size_t V>
  std::optional<LongerEnding> EnumerateAfter(int grown) {
    using Enumeration = chain_storage::DepthFirstGrowth<V>;
    auto enumeration = std::make_unique<Enumeration>(classes_, table_, meter_);
    const typename Enumeration::Outcome outcome = enumeration->Run(chooser_.depth_first_limit(), poll_, Threads());
    if (outcome == Enumeration::Outcome::kStopped) return LongerEnding{GrowthEnding::kStopped, 0};
    if (outcome == Enumeration::Outcome::kOverLimit) return std::nullopt;
    const int longest = enumeration->deepest();
    for (int k = grown + 1; k <= std::min(longest + 1, kMaxChainLength); ++k) {
      const auto at = static_cast<std::size_t>(k);
      observer_.PhaseStarted(k, WideCount(enumeration->chains(k - 1)));
      if (record_pairs_) {
        // Polls for Replay: about as many as the enumeration asked for the
        // phase's chains, and none only where growth would have tried no
        // pair.
        const std::uint64_t tried = k <= longest ? enumeration->chains(k) : enumeration->PairsAfterLongest();
        pairs_by_phase_[at] = (tried + Enumeration::kChainsPerPoll - 1) / Enumeration::kChainsPerPoll;
      }
      if (k <= longest) {
        result_.word_chains[at] = WideCount(enumeration->chains(k));
        // The chains it visited stand for what it would have stored: a
        // forecast made from these counts reads its lengths from them.
        result_.stored_by_length[at] = enumeration->chains(k);
      }
    }
    level_words_ = WideCount(enumeration->chains(longest));
    const LongerEnding end = longest == kMaxChainLength ? LongerEnding{GrowthEnding::kFullLength, kMaxChainLength}
                                                        : LongerEnding{GrowthEnding::kExhausted, longest};
    grown_ = std::move(enumeration);
    return end;
  }

  // The longest chains a depth-first enumeration kept, taken over as they
  // are and counted on a meter of their own within what is left of the
  // budget once they leave the run's.
  template <std::size_t V>
  void HandOverEnumerated(chain_storage::DepthFirstGrowth<V>& enumeration) {
    const std::size_t elsewhere = meter_.held() - enumeration.kept_bytes();
    auto chains = enumeration.TakeLongest(budget_ - elsewhere, table_.slot_width());
    result_.peak_storage_bytes = std::max(result_.peak_storage_bytes, meter_.held() + chains->HeldBytes());
    ChainSetHandOver::Give(result_.chains, std::move(chains));
  }

  // The output walk over states: the longest word chains, held on what is
  // left of the budget. False when `poll` stopped it.
  template <std::size_t W, typename T>
  bool HandOverStates(std::vector<std::unique_ptr<chain_storage::StateLevel<W>>>& states, StopPoll& poll,
                      SearchObserver& observer) {
    BeginOutput(observer);
    chain_storage::WalkProgress progress(observer, level_words_.ToDouble());
    chain_storage::MarkLeadsToLongest(states);
    const std::size_t state_bytes = meter_.held();
    MemoryMeter walk_meter(budget_ - state_bytes, memory_in_use_, resident_cap_);
    using Walk = chain_storage::StateWalk<W, T>;
    const unsigned threads = level_words_.ToDouble() >= Walk::kSplitChains ? Threads() : 1;
    Walk walk(states, classes_, n_, walk_meter, threads);
    if (!walk.Run(poll, &progress)) {
      states.clear();
      return false;
    }
    // The result takes over what the walk kept; the states are no longer
    // needed by then.
    const std::size_t peak = state_bytes + walk_meter.peak();
    states.clear();
    const std::size_t walking = walk_meter.held() - walk.kept_bytes();
    auto chains = walk.TakeLongest(budget_ - meter_.held() - walking, table_.slot_width());
    result_.peak_storage_bytes =
        std::max({result_.peak_storage_bytes, peak, meter_.held() + walk_meter.held() + chains->HeldBytes()});
    ChainSetHandOver::Give(result_.chains, std::move(chains));
    return true;
  }

  const WordTable& table_;
  const WordClasses& classes_;
  SearchObserver& observer_;
  StopPoll& poll_;
  const std::size_t budget_;
  const bool record_pairs_;
  chain_storage::GrownLevels grown_;  // left by Grow() when there are chains, for Walk()
  std::array<std::uint64_t, kMaxChainLength + 1> pairs_by_phase_{};
  StrategyChooser chooser_;
  const std::size_t n_;  // words
  const std::size_t m_;  // classes
  GrowthResult result_;
  std::atomic<std::size_t>* const memory_in_use_;  // GrowthOptions::memory_in_use
  const ResidentCap* const resident_cap_;          // GrowthOptions::resident_cap
  // Declared before every working array, which release into its meter.
  std::unique_ptr<StorageOf<C>> storage_;
  MemoryMeter& meter_;
  chain_storage::Levels<C>& levels_;
  WideCount level_words_;  // word chains of the last level made

  ClassPairs pairs_;
  MeteredVector<std::uint32_t> size_;  // words per class
  bool interchangeable_ = false;       // some class has more than one word
  ClassGroups groups_;
  UseLayout layout_;
  MeteredVector<std::uint8_t> uses_;  // ClassChainGrowth's uses of each class by the chain walked
};

namespace {

// Records the phases of a counting run, to be shown when it is replayed.
class PhaseRecorder final : public SearchObserver {
 public:
  PhaseRecorder() { phases.reserve(kMaxChainLength); }
  void PhaseStarted(int phase, const WideCount& count) override { phases.emplace_back(phase, count); }
  std::vector<std::pair<int, WideCount>> phases;
};

// Stops a counting run after `limit` pairs tried, or when the run's own
// poll, asked every kRunEvery pairs, asks for a stop. Growth's polls reach
// it only every kEvery pairs, since a call for every pair would weigh on a
// counting run of a small list; the pairs are counted exactly afterwards
// (CountWith).
class PairLimit final : public StopPoll {
 public:
  PairLimit(std::uint64_t limit, StopPoll* run)
      : StopPoll(Every(limit)), every_(Every(limit)), limit_(limit), run_(run) {}

  bool run_stopped() const { return run_stopped_; }

 protected:
  bool Check() override {
    pairs_ += every_;
    if (pairs_ > limit_) return true;
    if (run_ != nullptr && pairs_ % kRunEvery < every_ && run_->CheckNow()) run_stopped_ = true;
    return run_stopped_;
  }

 private:
  // Often enough that a stop takes effect within a millisecond or so.
  static constexpr std::uint64_t kRunEvery = 4096;
  static constexpr std::uint32_t kEvery = 64;

  // A limit below kEvery is still met at its pair.
  static std::uint32_t Every(std::uint64_t limit) {
    return limit < kEvery ? static_cast<std::uint32_t>(limit + 1) : kEvery;
  }

  std::uint32_t every_;
  std::uint64_t limit_;
  StopPoll* run_;
  std::uint64_t pairs_ = 0;
  bool run_stopped_ = false;
};

template <typename C>
class CountedGrowthOf final : public CountedGrowth {
 public:
  CountedGrowthOf(const WordTable& table, WordClasses&& classes, const GrowthOptions& options, std::uint64_t pair_limit,
                  StopPoll* run_poll)
      : classes_(std::move(classes)),
        pair_limit_(pair_limit),
        limit_(pair_limit, run_poll),
        growth_(table, classes_, recorder_, limit_, options, true) {}

  // False when stopped, or when growth tried more pairs than the limit:
  // the limit's own checks come only every few pairs.
  bool Count() {
    counts_ = growth_.Grow();
    std::uint64_t pairs = 0;
    for (const std::uint64_t tried : growth_.pairs_by_phase()) pairs += tried;
    return counts_.ending != GrowthEnding::kStopped && pairs <= pair_limit_;
  }
  bool StoppedByRun() const { return limit_.run_stopped(); }

  const GrowthResult& counts() const override { return counts_; }

  GrowthResult Replay(SearchObserver& observer, StopPoll& poll) override {
    for (const auto& [phase, count] : recorder_.phases) {
      observer.PhaseStarted(phase, count);
      if (StoppedByRun()) continue;  // the labels shown until the stop, nothing more
      // A pair at a time only where the poll may check; runs of pairs
      // that cannot reach it are passed in one step.
      constexpr std::uint64_t kRun = 256;
      std::uint64_t left = growth_.pairs_by_phase()[static_cast<std::size_t>(phase)];
      while (left > 0) {
        const std::uint64_t run = std::min(left, kRun);
        if (poll.PollQuietly(static_cast<std::uint32_t>(run))) {
          left -= run;
          continue;
        }
        for (std::uint64_t i = 0; i < run; ++i) {
          if (poll.Poll()) {
            GrowthResult stopped;
            stopped.ending = GrowthEnding::kStopped;
            stopped.peak_storage_bytes = counts_.peak_storage_bytes;
            return stopped;
          }
        }
        left -= run;
      }
    }
    if (counts_.ending != GrowthEnding::kExhausted && counts_.ending != GrowthEnding::kFullLength) {
      return std::move(counts_);  // no chains to walk, or stopped
    }
    return growth_.Walk(poll, observer);
  }

 private:
  const WordClasses classes_;
  std::uint64_t pair_limit_;
  PhaseRecorder recorder_;
  PairLimit limit_;
  Growth<C> growth_;
  GrowthResult counts_;
};

template <typename C>
std::unique_ptr<CountedGrowth> CountWith(const WordTable& table, WordClasses&& classes, const GrowthOptions& options,
                                         std::uint64_t pair_limit, StopPoll* run_poll) {
  auto counted = std::make_unique<CountedGrowthOf<C>>(table, std::move(classes), options, pair_limit, run_poll);
  try {
    if (!counted->Count() && !counted->StoppedByRun()) return nullptr;
  } catch (const MemoryBudgetExceeded&) {
    return nullptr;
  }
  return counted;
}

}  // namespace

std::unique_ptr<CountedGrowth> CountGrowth(const WordTable& table, const GrowthOptions& options,
                                           std::uint64_t pair_limit, StopPoll* run_poll) {
  WordClasses classes(table);
  if (chain_storage::ClassesFitByteCells(classes.size())) {
    return CountWith<chain_storage::Cell8>(table, std::move(classes), options, pair_limit, run_poll);
  }
  return CountWith<chain_storage::Cell16>(table, std::move(classes), options, pair_limit, run_poll);
}

GrowthResult GrowChains(const WordTable& table, SearchObserver& observer, StopPoll& poll,
                        const GrowthOptions& options) {
  const WordClasses classes(table);
  if (chain_storage::ClassesFitByteCells(classes.size()))
    return Growth<chain_storage::Cell8>(table, classes, observer, poll, options).GrowAndWalk();
  return Growth<chain_storage::Cell16>(table, classes, observer, poll, options).GrowAndWalk();
}

}  // namespace kototsuna
