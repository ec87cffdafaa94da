// One phase of growth over states: every state of a length extended by
// each class that may follow it, on one thread or shared by two.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/memory_budget.h"
#include "engine/search_limits.h"
#include "engine/stop_poll.h"
#include "internal/class_groups.h"
#include "internal/class_pairs.h"
#include "internal/class_uses.h"
#include "internal/metered_vector.h"
#include "internal/state_levels.h"
#include "internal/use_layout.h"

namespace kototsuna::chain_storage {

// The poll of a phase's second half: a flag the first half's thread
// sets, read every few thousand pairs tried.
class FlagPoll {
 public:
  explicit FlagPoll(const std::atomic<bool>& stop) : stop_(stop) {}
  bool Poll() {
    if (--countdown_ != 0) return false;
    countdown_ = kEvery;
    return stop_.load(std::memory_order_relaxed);
  }

 private:
  static constexpr std::uint32_t kEvery = 4096;
  const std::atomic<bool>& stop_;
  std::uint32_t countdown_ = kEvery;
};

// Index slots that fit in a core's cache, well enough that a lookup
// costs no miss worth hiding.
constexpr std::size_t kCachedSlots = std::size_t{1} << 13;

template <std::size_t W>
class StateExtension {
 public:
  // Reads the class graph and layout of uses growth made; `sizes` holds
  // the words of each class. Budget errors name `budget`.
  StateExtension(const ClassPairs& pairs, const ClassGroups& groups, const UseLayout& layout,
                 const MeteredVector<std::uint32_t>& sizes, MemoryMeter& meter, StopPoll& poll, std::size_t budget)
      : pairs_(pairs),
        groups_(groups),
        layout_(layout),
        size_(sizes),
        meter_(meter),
        poll_(poll),
        budget_(budget),
        m_(pairs.classes()) {}

  // Extends the states of `parents` into `level`, found through `index`:
  // each state's first child's place in `children` goes to `child_start`
  // at the state's number, and its children to their places. Both arrays
  // are already sized: `children` for every pair the phase tries, and
  // `child_start` for a place per state, which leaves the place one past
  // the last to the caller. Writing by place keeps a capacity check and a
  // call out of the loop that runs once per pair. The poll, when `polled`,
  // is asked once per pair tried. Returns how many children all parts
  // have, or nothing on a stop.
  //
  // With kSplit, the phase's children are shared between threads by their
  // last class: this call looks up only children whose class `owner` gives
  // to `part`, and writes each, tagged with `tag`, to its place in
  // `children`, which is this part's own; a part other than 0 writes 0 at
  // the others' places. Only part 0 writes `child_start`. Every part walks
  // every pair, so each knows every child's place, and part 0 asks the poll
  // as often as one thread would.
  //
  // Looking a child up in a level of millions of states is a cache miss,
  // so each child is looked up only kAhead children after its slot was
  // prefetched; the lookups still happen in order.
  template <bool kSplit = false, typename Poller>
  std::optional<std::uint32_t> ExtendStates(const StateLevel<W>& parents, StateLevel<W>& level, StateIndex<W>& index,
                                            MeteredVector<std::uint32_t>& children,
                                            MeteredVector<std::uint32_t>& child_start, bool polled, Poller& poller,
                                            const std::uint8_t* owner = nullptr, std::uint8_t part = 0,
                                            std::uint32_t tag = 0) {
    // An index that stays in the cache gains nothing from the ring. Each
    // case is compiled apart, and without the ring the loop keeps more of
    // what it reads in registers.
    if (index.slot_count() > kCachedSlots) {
      return ExtendStatesWith<kSplit, true>(parents, level, index, children, child_start, polled, poller, owner, part,
                                            tag);
    }
    return ExtendStatesWith<kSplit, false>(parents, level, index, children, child_start, polled, poller, owner, part,
                                           tag);
  }

  template <bool kSplit, bool kPrefetch, typename Poller>
  [[gnu::noinline]] std::optional<std::uint32_t> ExtendStatesWith(
      const StateLevel<W>& parents, StateLevel<W>& level, StateIndex<W>& index, MeteredVector<std::uint32_t>& children,
      MeteredVector<std::uint32_t>& child_start, bool polled, Poller& poller, const std::uint8_t* owner,
      std::uint8_t part, std::uint32_t tag) {
    const StageArrays arrays = Arrays();
    std::uint32_t* const child_at = children.data();
    std::uint32_t* const start_at = child_start.data();
    if constexpr (!kSplit) tag = 0;  // known to be none: only a part's children are tagged
    PendingRing pending;
    auto look_up = [&](const PendingChild& child) { LookUp(child, parents, level, index, child_at, tag); };
    std::uint32_t place = 0;  // children of all parts so far
    for (std::size_t state = 0; state < parents.size(); ++state) {
      if (!kSplit || part == 0) start_at[state] = place;
      const Set set = parents.sets[state];
      const std::uint64_t held = parents.weights.Held(state);
      const std::size_t last = parents.last[state];
      const std::size_t pairs_end = arrays.pair_start[last + 1];  // read once: the stores below might alias it
      for (std::size_t p = arrays.pair_start[last]; p < pairs_end; ++p) {
        if (polled && poller.Poll()) return std::nullopt;
        const std::size_t b = arrays.follower[p];
        // A chain entering b's group has never been in it (it could not
        // have come back), so b is unused and the child's state is b's
        // alone: on dictionary samples most pairs, taken here without
        // reading the parent's uses.
        const bool entering = arrays.pair_base[p] == kSpare;
        if (!entering && set.Has(arrays.pair_full[p])) continue;  // the class is used up
        if constexpr (kSplit) {
          if (PassOthers(owner[b], part, child_at, place)) continue;
        }
        if (entering && !kPrefetch) {
          const std::uint32_t added = index.FindOrAddEntering(
              level, Narrow<std::uint32_t>(b), [&] { return EnteringUses(arrays.cyclic[b] != 0, arrays.base[b]); });
          level.weights.AddProductOf(added, held, parents.weights, state, arrays.size[b]);
          child_at[place++] = added | tag;
          continue;
        }
        const std::size_t uses = set.Uses(arrays.pair_base[p], arrays.pair_width[p]);
        const Set child = ChildUses(set, entering, arrays.cyclic[b] != 0, arrays.base[b], uses);
        const auto to = Narrow<std::uint32_t>(b);
        assert(uses < arrays.size[b]);  // the class had a word left
        const auto free = static_cast<std::uint32_t>(arrays.size[b] - uses);
        if (!kPrefetch) {
          // Straight to the lookup, with nothing held for later.
          const std::uint32_t added = entering ? index.FindOrAddEntering(level, to, child)
                                               : index.FindOrAdd(level, to, child, StateIndex<W>::Hash(to, child));
          level.weights.AddProductOf(added, held, parents.weights, state, free);
          child_at[place++] = added | tag;
          continue;
        }
        const PendingChild found{entering ? 0 : StateIndex<W>::Hash(to, child),
                                 child,
                                 to,
                                 Narrow<std::uint32_t>(state),
                                 free,
                                 place++,
                                 entering};
        pending.Push(found, look_up, index);
      }
    }
    pending.Drain(look_up);
    assert(place <= children.size());
    return place;
  }

  // Gives each class to one of two parts so that the states ending in
  // either are about as many. The parents of a phase that end in a class
  // stand in for the children that will: a level's share per class changes
  // slowly from one length to the next.
  void ShareClasses(const StateLevel<W>& parents) {
    std::vector<std::uint64_t> ending(m_, 0);
    for (std::size_t state = 0; state < parents.size(); ++state) ++ending[parents.last[state]];
    std::vector<std::uint32_t> order(m_);
    for (std::uint32_t c = 0; c < m_; ++c) order[c] = c;
    std::stable_sort(order.begin(), order.end(),
                     [&ending](std::uint32_t a, std::uint32_t b) { return ending[a] > ending[b]; });
    owner_.assign(m_, 0);
    std::array<std::uint64_t, 2> load{};
    for (const std::uint32_t c : order) {
      const std::uint8_t part = load[1] < load[0] ? 1 : 0;
      owner_[c] = part;
      load[part] += ending[c] + 1;
    }
  }

  // Extends `parents` into `level` on two threads, each looking up the
  // children of its own classes in a level and index of its own and
  // writing them to their places in the phase's children. Both parts'
  // states are then merged and numbered as one thread numbers them
  // (MergeInFirstSeenOrder), so the phase ends with exactly the states,
  // weights and children one thread would have made. The second thread
  // reads a stop flag that this thread sets from the run's poll, which it
  // keeps asking while it waits. `pairs`: the pairs the phase tries, which
  // is room enough for its children. False on a stop.
  //
  // Since a state's key includes its last class, no state can arise in
  // both parts: nothing is looked up twice.
  bool ExtendInTwo(StateLevel<W>& parents, StateLevel<W>& level, StateIndex<W>& index, std::size_t pairs, bool polled) {
    using StateLevel = StateLevel<W>;
    ShareClasses(parents);
    constexpr std::uint32_t kSecond = std::uint32_t{1} << 31;  // tags the second part's states
    if (pairs >= kSecond) throw MemoryBudgetExceeded(budget_);
    parents.children.Resize(pairs);
    // The second part writes its children to an array of its own: were
    // both to write into one, neighbouring children of different parts
    // would share cache lines that the two cores then pass back and forth.
    MeteredVector<std::uint32_t> second_children(meter_);
    second_children.Resize(pairs);
    StateLevel second(meter_);
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    bool second_completed = false;
    const MemoryMeter::SharedUse shared(meter_);  // ends after the join below
    std::thread worker([&] {
      try {
        second_completed = ExtendSecondPart(parents, second, second_children, stop, polled, kSecond);
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      done = true;
      finished.notify_one();
    });
    bool completed = false;
    std::uint32_t written = 0;
    try {
      const std::optional<std::uint32_t> placed = ExtendStates<true>(
          parents, level, index, parents.children, parents.child_start, polled, poll_, owner_.data(), 0, 0);
      completed = placed.has_value();
      written = placed.value_or(0);
      if (!completed) stop.store(true, std::memory_order_relaxed);
      std::unique_lock<std::mutex> lock(mutex);
      // Woken as soon as the second part is done; the poll is asked every
      // millisecond until then.
      while (!finished.wait_for(lock, std::chrono::milliseconds(1), [&done] { return done; })) {
        if (completed && polled && poll_.CheckNow()) {
          completed = false;
          stop.store(true, std::memory_order_relaxed);
        }
      }
    } catch (...) {
      stop.store(true, std::memory_order_relaxed);
      worker.join();
      throw;
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
    if (!completed || !second_completed) return false;
    parents.children.Truncate(written);
    parents.child_start[parents.size()] = written;
    return MergeInFirstSeenOrder(parents.children, second_children, level, second, kSecond, polled);
  }

  // The second part of ExtendInTwo, on its own thread: looks up the
  // children of the classes owner_ gives to part 1 in `second` and an index
  // of its own, writing each, tagged with `tag`, to `second_children`.
  // Stops once `stop` is set. False on a stop.
  bool ExtendSecondPart(const StateLevel<W>& parents, StateLevel<W>& second,
                        MeteredVector<std::uint32_t>& second_children, const std::atomic<bool>& stop, bool polled,
                        std::uint32_t tag) {
    StateIndex<W> second_index(meter_, parents.size() / 2, m_);
    MeteredVector<std::uint32_t> unused(meter_);
    FlagPoll flag(stop);
    return ExtendStates<true>(parents, second, second_index, second_children, unused, polled, flag, owner_.data(), 1,
                              tag)
        .has_value();
  }

  // Makes `first` the states of both parts, numbered in the order the
  // children meet them, as one thread would have numbered them: the walk
  // then finds the states of neighbouring chains near each other in
  // memory, which on large lists is worth more than the copy costs.
  // Each child is in `children`, as a state of `first`, unless
  // `second_children` holds it at the same place, as a state of `second`
  // by its number | `tag`. The children end in `children`, renumbered.
  //
  // With `polled`, the poll is asked every kMergeRun children and states:
  // a large phase's merge takes a tenth of a second. False on a stop.
  bool MergeInFirstSeenOrder(MeteredVector<std::uint32_t>& children,
                             const MeteredVector<std::uint32_t>& second_children, StateLevel<W>& first,
                             const StateLevel<W>& second, std::uint32_t tag, bool polled) {
    constexpr std::size_t kMergeRun = std::size_t{1} << 16;
    const auto stopped = [&](std::size_t i) { return polled && (i + 1) % kMergeRun == 0 && poll_.CheckNow(); };
    const std::size_t first_size = first.size();
    const std::size_t total = first_size + second.size();
    constexpr std::uint32_t kUnseen = ~std::uint32_t{0};
    MeteredVector<std::uint32_t> number(meter_);
    number.Assign(total, kUnseen);
    std::uint32_t seen = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const std::uint32_t other = second_children[i];
      const std::size_t state = (other & tag) != 0 ? first_size + (other & ~tag) : children[i];
      assert(state < total);
      if (number[state] == kUnseen) number[state] = seen++;
      children[i] = number[state];
      if (stopped(i)) return false;
    }
    StateLevel<W> merged(meter_);
    merged.Resize(total);
    for (std::size_t state = 0; state < first_size; ++state) {
      merged.Copy(number[state], first, state);
      if (stopped(state)) return false;
    }
    for (std::size_t state = 0; state < second.size(); ++state) {
      merged.Copy(number[first_size + state], second, state);
      if (stopped(state)) return false;
    }
    first.SwapStates(merged);
    return true;
  }

 private:
  using Set = ClassUses<W>;
  // The base of a pair whose second class starts a group (UseLayout): a
  // bit no set of uses has.
  static constexpr std::size_t kSpare = 64 * W - 1;

  // The stages' arrays as plain pointers: read through the references
  // they would be loaded again after every store that might alias them.
  struct StageArrays {
    const std::uint32_t* pair_start;
    const std::uint16_t* follower;
    const std::uint16_t* pair_base;
    const std::uint16_t* pair_full;
    const std::uint8_t* pair_width;
    const std::uint16_t* base;
    const std::uint8_t* cyclic;
    const std::uint32_t* size;
  };
  StageArrays Arrays() const {
    return {pairs_.start.data(),       pairs_.follower.data(), layout_.pair_base.data(), layout_.pair_full.data(),
            layout_.pair_width.data(), layout_.base.data(),    groups_.cyclic.data(),    size_.data()};
  }

  // A child whose slot in the index is being prefetched.
  struct PendingChild {
    std::uint64_t hash;  // unset when entering
    Set set;
    std::uint32_t last;
    std::uint32_t parent;
    std::uint32_t free;   // words of its last class left to its parent
    std::uint32_t place;  // in `children`, with kSplit
    bool entering;        // the chain has just entered its last class's group
  };

  // The children waiting for their lookups, oldest first: each is looked
  // up only kAhead children after its slot was prefetched, and still in
  // order.
  class PendingRing {
   public:
    // Adds `child` and prefetches its slot, having looked the oldest
    // child up if the ring was full.
    template <typename LookUp>
    [[gnu::always_inline]] void Push(const PendingChild& child, LookUp& look_up, const StateIndex<W>& index) {
      if (waiting_ == kAhead) {
        look_up(pending_[first_]);
        first_ = (first_ + 1) % kAhead;
        --waiting_;
      }
      if (!child.entering) index.Prefetch(child.hash);
      pending_[(first_ + waiting_) % kAhead] = child;
      ++waiting_;
    }
    template <typename LookUp>
    void Drain(LookUp& look_up) {
      for (; waiting_ > 0; --waiting_, first_ = (first_ + 1) % kAhead) look_up(pending_[first_]);
    }

   private:
    static constexpr std::size_t kAhead = 8;
    std::array<PendingChild, kAhead> pending_;
    std::size_t first_ = 0;
    std::size_t waiting_ = 0;
  };

  // Within the group the uses carry on; a chain entering a group starts
  // its uses afresh; a class no chain can come back to needs none.
  [[gnu::always_inline]] static Set ChildUses(const Set& set, bool entering, bool cyclic, std::uint16_t base,
                                              std::size_t uses) {
    return entering ? EnteringUses(cyclic, base) : set.WithUse(base, uses);
  }
  [[gnu::always_inline]] static Set EnteringUses(bool cyclic, std::uint16_t base) {
    return cyclic ? Set::Empty().WithUse(base, 0) : Set::Empty();
  }

  // In a split phase, passes over a child that another part looks up: a
  // part other than 0 writes 0 at its place, untagged, to leave it to the
  // first part's children. True when the child is another part's.
  [[gnu::always_inline]] static bool PassOthers(std::uint8_t owner, std::uint8_t part, std::uint32_t* child_at,
                                                std::uint32_t& place) {
    if (owner == part) return false;
    if (part != 0) child_at[place] = 0;
    ++place;
    return true;
  }

  [[gnu::always_inline]] void LookUp(const PendingChild& child, const StateLevel<W>& parents, StateLevel<W>& level,
                                     StateIndex<W>& index, std::uint32_t* child_at, std::uint32_t tag) {
    const std::uint32_t added = child.entering ? index.FindOrAddEntering(level, child.last, child.set)
                                               : index.FindOrAdd(level, child.last, child.set, child.hash);
    level.weights.AddProduct(added, parents.weights, child.parent, child.free);
    assert((added & tag) == 0);
    child_at[child.place] = added | tag;
  }

  const ClassPairs& pairs_;
  const ClassGroups& groups_;
  const UseLayout& layout_;
  const MeteredVector<std::uint32_t>& size_;
  MemoryMeter& meter_;
  StopPoll& poll_;
  const std::size_t budget_;
  const std::size_t m_;
  std::vector<std::uint8_t> owner_;  // per class, the part of a split phase that looks its states up
};

}  // namespace kototsuna::chain_storage
