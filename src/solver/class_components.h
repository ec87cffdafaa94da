// The class graph split into the pieces a chain cannot cross between.
#pragma once

#include <vector>

#include "solver/class_graph.h"

namespace kototsuna {

// A weakly connected component of the class graph, every class taken at
// its capacity. A chain is one trail, so it lies in one component, and the
// longest chains of the list are the longest of each component that
// reaches the list's longest length, counted apart and added up.
struct ClassComponent {
  std::vector<int> nodes;    // ascending
  std::vector<int> classes;  // ascending
  long words = 0;            // the capacity of all its classes: no chain in it is longer
};

// The components, ordered by their first node; nodes without classes are
// in none.
std::vector<ClassComponent> ClassComponents(const ClassGraph& graph);

}  // namespace kototsuna
