// Growth's levels of chain states: chains merged by all that their future depends on.
//
// Two chains of classes that end in the same class and have used each class
// of that class's group equally often can be extended in exactly the same
// ways: a class outside the group can never come back (chain_growth.cpp
// explains the groups), and within it only the counts of uses matter, not
// their order. Such chains are one state. Growth keeps, per length, one
// entry per state: its last class, the word chains it stands for, and its
// children, the states one class longer, in the order of the classes that
// may follow.
//
// Example, words 0 いす, 1 かす, 2 すし: no word starts with し, so すし is in
// a group of its own that nothing can come back to, and the chains いす→すし
// and かす→すし are one state of length 2, (すし, no uses), standing for 2
// word chains.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/wide_count.h"
#include "internal/chain_storage.h"
#include "internal/narrow.h"
#include "internal/class_uses.h"
#include "internal/metered_vector.h"

namespace kototsuna::chain_storage {

// The word chains each state of a level stands for: 63 bits where they fit,
// which is nearly always, and a wide count aside where they do not.
class StateWeights {
 public:
  explicit StateWeights(MemoryMeter& meter) : small_(meter) {}

  std::size_t size() const { return small_.size(); }
  void Reserve(std::size_t count) { small_.Reserve(count); }
  void Push(std::uint64_t value) { small_.push_back(value); }
  // Weight i += value, both small.
  void Add(std::size_t i, std::uint64_t value) { small_[i] += value; }
  WideCount Get(std::size_t i) const {
    const std::uint64_t value = small_[i];
    return (value & kAside) == 0 ? WideCount(value) : wide_[static_cast<std::size_t>(value & ~kAside)];
  }
  // Weight i += weight `parent` of `parents` × factor, factor < 2^14 (a
  // class has fewer than 10,000 words).
  void AddProduct(std::size_t i, const StateWeights& parents, std::size_t parent, std::uint64_t factor) {
    AddProductOf(i, parents.Held(parent), parents, parent, factor);
  }
  // Weight `parent` as held: the weight itself when it is small, which
  // AddProductOf takes for the same parent's every child.
  std::uint64_t Held(std::size_t parent) const { return small_[parent]; }
  // AddProduct with `held` = parents.Held(parent), read once per parent.
  // Inlined into growth's loop, where the check on the parent's weight
  // does not change from one child to the next.
  [[gnu::always_inline]] void AddProductOf(std::size_t i, std::uint64_t held, const StateWeights& parents,
                                           std::size_t parent, std::uint64_t factor) {
    std::uint64_t& to = small_[i];
    // Below 2^48 × 2^14 plus below 2^62 stays below 2^63, off the aside bit.
    if (held < (std::uint64_t{1} << 48) && to < (std::uint64_t{1} << 62)) [[likely]] {
      to += held * factor;
      return;
    }
    AddWideProduct(to, parents.Get(parent), factor);
  }
  // `count` weights, those beyond the present size to be set by Copy().
  void Resize(std::size_t count) { small_.Resize(count); }
  // Weight i = weight j of `other`.
  void Copy(std::size_t i, const StateWeights& other, std::size_t j) {
    const std::uint64_t value = other.small_[j];
    if ((value & kAside) == 0) {
      small_[i] = value;
      return;
    }
    wide_.push_back(other.wide_[static_cast<std::size_t>(value & ~kAside)]);
    small_[i] = kAside | (wide_.size() - 1);
  }
  void Swap(StateWeights& other) noexcept {
    small_.Swap(other.small_);
    wide_.swap(other.wide_);
  }
  // The sum of all weights.
  WideCount Total() const {
    if (wide_.empty()) {
      // All small: their high and low halves summed apart cannot wrap
      // (fewer than 2^32 states), in a loop the compiler vectorises.
      std::uint64_t high = 0;
      std::uint64_t low = 0;
      const std::uint64_t* const weights = small_.data();
      for (std::size_t i = 0; i < small_.size(); ++i) {
        high += weights[i] >> 32;
        low += weights[i] & 0xFFFFFFFFu;
      }
      if (high == 0) return WideCount(low);  // most levels: no wide sums
      WideCount total(high);
      total *= std::uint64_t{1} << 32;
      total += low;
      return total;
    }
    WideCount total;
    std::uint64_t run = 0;  // small weights, added up until they might wrap
    for (std::size_t i = 0; i < small_.size(); ++i) {
      const std::uint64_t value = small_[i];
      if ((value & kAside) != 0) {
        total += wide_[static_cast<std::size_t>(value & ~kAside)];
        continue;
      }
      if (run >= kAside) {
        total += run;
        run = 0;
      }
      run += value;  // both below 2^63: no wrap
    }
    total += run;
    return total;
  }
  void Clear() {
    small_.Clear();
    std::vector<WideCount>().swap(wide_);
  }
  // No weights, the room kept.
  void Empty() {
    small_.Truncate(0);
    wide_.clear();
  }

 private:
  static constexpr std::uint64_t kAside = std::uint64_t{1} << 63;

  // Weight `to` += product × factor, once either no longer fits 63 bits.
  [[gnu::noinline]] void AddWideProduct(std::uint64_t& to, WideCount product, std::uint64_t factor) {
    product *= factor;
    if ((to & kAside) == 0) {
      wide_.push_back(WideCount(to));
      to = kAside | (wide_.size() - 1);
    }
    wide_[static_cast<std::size_t>(to & ~kAside)] += product;
  }

  MeteredVector<std::uint64_t> small_;
  std::vector<WideCount> wide_;  // rare: counts of 2^63 and more
};

// The states of one length. While the next length is grown, each state
// also has its class uses and weight; afterwards only what the output walk
// reads is kept: the last class, the children and whether the state leads
// to the longest length.
template <std::size_t W>
struct StateLevel {
  explicit StateLevel(MemoryMeter& meter)
      : last(meter), sets(meter), weights(meter), child_start(meter), children(meter), leads(meter) {}

  std::size_t size() const { return last.size(); }
  void Reserve(std::size_t states) {
    last.Reserve(states);
    sets.Reserve(states);
    weights.Reserve(states);
  }
  void Add(std::uint32_t last_class, const ClassUses<W>& set) {
    last.push_back(Narrow<std::uint16_t>(last_class));
    sets.push_back(set);
    weights.Push(0);
  }
  // `count` states, those beyond the present size to be set by Copy().
  void Resize(std::size_t count) {
    last.Resize(count);
    sets.Resize(count);
    weights.Resize(count);
  }
  // State i = state j of `other`.
  void Copy(std::size_t i, const StateLevel& other, std::size_t j) {
    last[i] = other.last[j];
    sets[i] = other.sets[j];
    weights.Copy(i, other.weights, j);
  }
  // Swaps the states, not the children: for a level still being grown.
  void SwapStates(StateLevel& other) noexcept {
    last.Swap(other.last);
    sets.Swap(other.sets);
    weights.Swap(other.weights);
  }
  // Drops what only growth needs, once the next length is grown.
  void KeepForWalk() {
    sets.Clear();
    weights.Clear();
    children.ShrinkToFit();
  }
  // As KeepForWalk, but hands the arrays of uses and weights to `next`,
  // a level not yet grown, whose own go: they are about the size it needs.
  void KeepForWalkGiving(StateLevel& next) {
    sets.Truncate(0);
    sets.Swap(next.sets);
    sets.Clear();
    weights.Empty();
    weights.Swap(next.weights);
    weights.Clear();
    children.ShrinkToFit();
  }
  bool Leads(std::size_t i) const { return (leads[i >> 6] >> (i & 63) & 1) != 0; }

  MeteredVector<std::uint16_t> last;
  MeteredVector<ClassUses<W>> sets;
  StateWeights weights;
  MeteredVector<std::uint32_t> child_start;  // per state, and one past the last: into children
  MeteredVector<std::uint32_t> children;     // indices into the next length's states
  MeteredVector<std::uint64_t> leads;        // a bit per state, for the first length only
};

// Finds a state of the level being grown by its last class and uses, or
// adds it: open addressing, each slot holding a state's whole key beside
// its number, so that a lookup in a level of millions of states costs one
// cache miss rather than three.
//
// A chain that has just entered its last class's group (or a class on no
// cycle) has used nothing else there, so its state is fixed by that class
// alone: such states are found by class in a plain array instead
// (FindOrAddEntering): on dictionary samples two lookups in three or more.
// No state found one way can be found the other, since a chain that stays
// in a group has used at least two of its words.
template <std::size_t W>
class StateIndex {
 public:
  // Room for `expected` states before the first rehash; `classes` is the
  // number of classes a state may end in.
  StateIndex(MemoryMeter& meter, std::size_t expected, std::size_t classes) : slots_(meter), entering_(meter) {
    Resize(SlotsFor(expected));
    entering_.Assign(classes, 0);
  }

  // Empties the index for a level expected to have `expected` states,
  // keeping its arrays where their sizes stay.
  void Reset(std::size_t expected) {
    const std::size_t slots = SlotsFor(expected);
    if (slots == slots_.size()) {
      Slot empty{};
      empty.set = ClassUses<W>::Empty();
      std::fill_n(slots_.data(), slots, empty);
    } else {
      Resize(slots);
    }
    std::fill_n(entering_.data(), entering_.size(), 0);
    indexed_ = 0;
  }

  static std::uint64_t Hash(std::uint32_t last, const ClassUses<W>& set) { return set.Hash(last + 1); }
  std::size_t slot_count() const { return slots_.size(); }

  // Asks the processor to fetch the slot where a key of `hash` is looked
  // for first, so that lookups a few steps later overlap their misses.
  void Prefetch(std::uint64_t hash) const {
#if defined(__GNUC__)
    __builtin_prefetch(slots_.data() + (hash >> shift_));
#else
    (void)hash;
#endif
  }

  // `hash` is Hash(last, set). Inlined into growth's loop: nearly every
  // lookup adds a state, and a call would weigh on each.
  [[gnu::always_inline]] std::uint32_t FindOrAdd(StateLevel<W>& level, std::uint32_t last, const ClassUses<W>& set,
                                                 std::uint64_t hash) {
    if ((indexed_ + 1) * 2 > slots_.size()) Rehash();
    std::size_t slot = static_cast<std::size_t>(hash >> shift_);
    for (;;) {
      Slot& entry = slots_[slot];
      if (entry.state == 0) break;
      if (entry.last == last && entry.set == set) return entry.state - 1;
      slot = (slot + 1) & mask_;
    }
    const auto state = Narrow<std::uint32_t>(level.size());
    level.Add(last, set);
    slots_[slot] = Slot{set, last, state + 1};
    ++indexed_;
    return state;
  }
  // The state of chains that have just entered class `last`, whose uses
  // are then always `set`.
  std::uint32_t FindOrAddEntering(StateLevel<W>& level, std::uint32_t last, const ClassUses<W>& set) {
    return FindOrAddEntering(level, last, [&set] { return set; });
  }
  // The same, with the uses made by `make_set()` only when the state is
  // added. Inlined where growth calls it once per pair; adding is kept
  // aside.
  template <typename MakeSet>
  [[gnu::always_inline]] std::uint32_t FindOrAddEntering(StateLevel<W>& level, std::uint32_t last,
                                                         const MakeSet& make_set) {
    const std::uint32_t entry = entering_[last];
    if (entry != 0) [[likely]] return entry - 1;
    return AddEntering(level, last, make_set());
  }

 private:
  struct Slot {
    ClassUses<W> set;
    std::uint32_t last;
    std::uint32_t state;  // a state number + 1; 0 for an empty slot
  };

  [[gnu::noinline]] std::uint32_t AddEntering(StateLevel<W>& level, std::uint32_t last, const ClassUses<W>& set) {
    const auto state = Narrow<std::uint32_t>(level.size());
    entering_[last] = state + 1;
    level.Add(last, set);
    return state;
  }
  static std::size_t SlotsFor(std::size_t expected) { return std::bit_ceil(std::max<std::size_t>(64, 2 * expected)); }
  std::size_t Home(std::uint32_t last, const ClassUses<W>& set) const {
    return static_cast<std::size_t>(Hash(last, set) >> shift_);
  }
  void Resize(std::size_t slots) {
    Slot empty{};
    empty.set = ClassUses<W>::Empty();
    slots_.Assign(slots, empty);
    mask_ = slots - 1;
    shift_ = 64 - std::countr_zero(slots);
  }
  [[gnu::noinline]] void Rehash() {
    MeteredVector<Slot> old(slots_.meter());
    old.Swap(slots_);
    Resize(old.size() * 2);
    for (std::size_t i = 0; i < old.size(); ++i) {
      const Slot& entry = old[i];
      if (entry.state == 0) continue;
      std::size_t slot = Home(entry.last, entry.set);
      while (slots_[slot].state != 0) slot = (slot + 1) & mask_;
      slots_[slot] = entry;
    }
  }

  MeteredVector<Slot> slots_;
  MeteredVector<std::uint32_t> entering_;  // per class: a state number + 1; 0 for none yet
  std::size_t indexed_ = 0;                // states in slots_
  std::size_t mask_ = 0;
  int shift_ = 0;
};

}  // namespace kototsuna::chain_storage
