// Grouping positions by the code of their two ends.
#include "kana/end_pair_groups.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace kototsuna {

std::uint16_t EndCode(std::string_view end) {
  assert(end.size() == 2);
  return static_cast<std::uint16_t>(std::uint32_t{static_cast<unsigned char>(end[0])} << 8 |
                                    std::uint32_t{static_cast<unsigned char>(end[1])});
}

EndPairCode PackEnds(std::string_view head, std::string_view tail) {
  return EndPairCode{EndCode(head)} << 16 | EndCode(tail);
}

// A list of a hundred thousand words has only a few thousand pairs of
// ends: the table starts at a size that a search of a few hundred words
// never outgrows, and doubles with the groups rather than taking megabytes
// for the positions.
EndPairGroups::EndPairGroups(std::size_t most_positions)
    : slot_code_(std::bit_ceil(std::clamp<std::size_t>(2 * most_positions, 16, kFirstSlotsAtMost))),
      slot_group_(slot_code_.size(), kNoGroup) {
  codes_.reserve(slot_code_.size() / 2);
  sizes_.reserve(slot_code_.size() / 2);
  added_positions_.reserve(most_positions);
  added_groups_.reserve(most_positions);
}

void EndPairGroups::Grow() {
  slot_code_.assign(2 * slot_code_.size(), 0);
  slot_group_.assign(slot_code_.size(), kNoGroup);
  auto alone = alone_groups_.begin();
  for (std::size_t g = 0; g < codes_.size(); ++g) {
    if (alone != alone_groups_.end() && *alone == g) {
      ++alone;
      continue;
    }
    const std::size_t slot = SlotOf(codes_[g]);
    slot_code_[slot] = codes_[g];
    slot_group_[slot] = static_cast<std::uint32_t>(g);
  }
}

std::size_t EndPairGroups::SlotOf(EndPairCode ends) const {
  const std::size_t mask = slot_code_.size() - 1;
  std::size_t slot = static_cast<std::size_t>((std::uint64_t{ends} * 0x9E3779B97F4A7C15u) >> 32) & mask;
  while (slot_group_[slot] != kNoGroup && slot_code_[slot] != ends) slot = (slot + 1) & mask;
  return slot;
}

std::uint32_t EndPairGroups::Add(EndPairCode ends, std::uint32_t position) {
  std::size_t slot = SlotOf(ends);
  if (slot_group_[slot] == kNoGroup) {
    // Half the slots at most are taken, so that probes stay short and
    // always end.
    if (2 * (codes_.size() + 1) > slot_code_.size()) {
      Grow();
      slot = SlotOf(ends);
    }
    assert(codes_.size() < kNoGroup);
    slot_code_[slot] = ends;
    slot_group_[slot] = static_cast<std::uint32_t>(codes_.size());
    codes_.push_back(ends);
    sizes_.push_back(0);
  }
  const std::uint32_t group = slot_group_[slot];
  ++sizes_[group];
  added_positions_.push_back(position);
  added_groups_.push_back(group);
  return group;
}

std::uint32_t EndPairGroups::AddAlone(EndPairCode ends, std::uint32_t position) {
  assert(codes_.size() < kNoGroup);
  const auto group = static_cast<std::uint32_t>(codes_.size());
  codes_.push_back(ends);
  sizes_.push_back(1);
  alone_groups_.push_back(group);
  added_positions_.push_back(position);
  added_groups_.push_back(group);
  return group;
}

EndPairGroups::Layout EndPairGroups::LayOut() const {
  Layout layout;
  const std::size_t groups = size();
  layout.starts.assign(groups + 1, 0);
  for (std::size_t g = 0; g < groups; ++g) layout.starts[g + 1] = layout.starts[g] + sizes_[g];
  layout.positions.resize(layout.starts[groups]);
  std::vector<std::size_t> filled(layout.starts.begin(), layout.starts.end() - 1);
  for (std::size_t k = 0; k < added_positions_.size(); ++k) {
    layout.positions[filled[added_groups_[k]]++] = added_positions_[k];
  }
  return layout;
}

}  // namespace kototsuna
