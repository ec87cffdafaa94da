// Words grouped by their two ends, the one grouping behind the exhaustive
// search's word classes and the unbounded search's class graph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kototsuna {

// A linking word's two ends in one number: the head's two bytes above the
// tail's. Codes compare as (head, tail) in byte order, so ordering groups
// by their code orders them as their ends' bytes do.
using EndPairCode = std::uint32_t;

// One end of two bytes as a number, its first byte above its second.
std::uint16_t EndCode(std::string_view end);
// `head` and `tail` are two bytes each, as a linking word's ends are
// (EndsOf).
EndPairCode PackEnds(std::string_view head, std::string_view tail);
inline std::uint16_t HeadCode(EndPairCode ends) { return static_cast<std::uint16_t>(ends >> 16); }
inline std::uint16_t TailCode(EndPairCode ends) { return static_cast<std::uint16_t>(ends & 0xFFFFu); }

// List positions grouped by the code of their ends, groups numbered in the
// order of their first position:
//
//   Add(か-め, 1) → 0   Add(す-し, 2) → 1   Add(か-め, 3) → 0
//   groups: 0 か-め {1, 3}, 1 す-し {2}
//
// Groups are found in a small open-addressing table keyed by the code: a
// search of a few hundred words is over in well under a millisecond, and
// strings in node-based maps would take most of it.
class EndPairGroups {
 public:
  static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;

  // Room for `most_positions` calls of Add.
  explicit EndPairGroups(std::size_t most_positions);

  // Files `position` under `ends` and returns its group.
  std::uint32_t Add(EndPairCode ends, std::uint32_t position);
  // Files `position` in a group of its own that no later Add joins, for a
  // word a search must tell from the others with its ends.
  std::uint32_t AddAlone(EndPairCode ends, std::uint32_t position);

  std::size_t size() const { return codes_.size(); }
  EndPairCode CodeOf(std::size_t group) const { return codes_[group]; }
  std::uint32_t SizeOf(std::size_t group) const { return sizes_[group]; }

  // Every group's positions, group after group in group order and each in
  // the order they were added: group g holds
  // positions[starts[g] .. starts[g + 1]).
  struct Layout {
    std::vector<std::uint32_t> positions;
    std::vector<std::size_t> starts;
  };
  // Laid out by counting: a sort compared keys in an order no branch
  // predictor could follow.
  Layout LayOut() const;

 private:
  static constexpr std::size_t kFirstSlotsAtMost = 4096;

  std::size_t SlotOf(EndPairCode ends) const;
  // Doubles the table, each group in it again.
  void Grow();

  std::vector<EndPairCode> slot_code_;
  std::vector<std::uint32_t> slot_group_;  // kNoGroup: the slot is free
  std::vector<EndPairCode> codes_;         // by group
  std::vector<std::uint32_t> sizes_;       // by group
  std::vector<std::uint32_t> added_positions_;
  std::vector<std::uint32_t> added_groups_;  // the group of each added position
  std::vector<std::uint32_t> alone_groups_;  // ascending: AddAlone's, never in the slots
};

}  // namespace kototsuna
