// Components of the class graph that are copies of each other.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "solver/class_components.h"
#include "solver/class_graph.h"

namespace kototsuna {

// Components that are the same up to renaming their units (a one-to-one
// map of nodes taking every class to a class of the same capacity and
// required words, and nothing more) have the same longest chains in the
// same number, so one of them is counted for all.
//
//   Example: か→さ {1}, さ→か {1} and た→な {1}, な→た {1} are alike (か to
//   た, さ to な); か→さ {2}, さ→か {1} is like neither.
struct AlikeComponents {
  int representative = 0;  // an index into the components
  long copies = 1;         // how many components are like it, itself included
};

// Groups the components at `chosen` (indices, each once) into alike ones,
// in the order of their first member. Likeness is settled by a search
// over the maps of nodes with equal degrees; a pair it cannot settle
// within a bounded number of steps is taken as different, which only
// costs the counting time. Nothing when `keep_going` says no (asked
// between pairs).
std::optional<std::vector<AlikeComponents>> GroupAlikeComponents(const ClassGraph& graph,
                                                                 const std::vector<ClassComponent>& components,
                                                                 const std::vector<int>& chosen,
                                                                 const std::function<bool()>& keep_going);

}  // namespace kototsuna
