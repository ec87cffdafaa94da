// Splitting the class graph into weakly connected components.
#include "solver/class_components.h"

namespace kototsuna {

std::vector<ClassComponent> ClassComponents(const ClassGraph& graph) {
  ClassCounts capacities(graph.classes.size());
  for (std::size_t c = 0; c < graph.classes.size(); ++c) capacities[c] = graph.classes[c].capacity();
  const std::vector<std::vector<int>> pieces = CountPieces(graph, capacities);
  std::vector<int> component_of(graph.units.size(), -1);
  std::vector<ClassComponent> components(pieces.size());
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    components[p].nodes = pieces[p];
    for (const int v : pieces[p]) component_of[v] = static_cast<int>(p);
  }
  for (std::size_t c = 0; c < graph.classes.size(); ++c) {
    if (capacities[c] <= 0) continue;
    ClassComponent& component = components[component_of[graph.classes[c].head]];
    component.classes.push_back(static_cast<int>(c));
    component.words += capacities[c];
  }
  return components;
}

}  // namespace kototsuna
