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

// The strongly connected component of each node of the class graph, as a
// number. A class between two of them can be taken at most once by a
// trail (which can never come back to its head), and a trail leaves and
// enters each of them by at most one such class.
//
//   Example: か→さ, さ→か, さ→た: {か, さ} and {た}; only さ→た crosses.
std::vector<int> StrongComponents(const ClassGraph& graph);

}  // namespace kototsuna
