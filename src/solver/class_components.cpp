// Splitting the class graph into weakly connected components.
#include "solver/class_components.h"

#include <utility>

namespace kototsuna {

// Splits the class graph in two independent ways, both passing over classes of capacity 0. The
// weak components take their node sets from CountPieces, run with each class at its capacity, and
// a second pass then hands each class to the piece that holds its head. The strong components come
// from two searches over the same arcs, first along them and then against them.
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
    // Such a class joins no nodes, so its head may still be at -1 in component_of. For the rest
    // the head alone decides, since CountPieces puts both ends in one piece.
    if (capacities[c] <= 0) continue;
    ClassComponent& component = components[component_of[graph.classes[c].head]];
    component.classes.push_back(static_cast<int>(c));
    component.words += capacities[c];
  }
  return components;
}

// Numbers follow the crossing classes: each leads from a lower number to a higher one. With か→さ,
// さ→か, さ→た the nodes finish as た, さ, か, so か and さ get 0 and た gets 1. A node without classes gets
// a number of its own.
std::vector<int> StrongComponents(const ClassGraph& graph) {
  const int node_count = static_cast<int>(graph.units.size());
  std::vector<std::vector<int>> out(node_count);
  std::vector<std::vector<int>> in(node_count);
  for (const ChainClass& cls : graph.classes) {
    if (cls.capacity() == 0) continue;
    out[cls.head].push_back(cls.tail);
    in[cls.tail].push_back(cls.head);
  }
  // Kosaraju, without recursion (a chain of thousands of units would run
  // deep): the nodes in the order their forward search finishes, then
  // searches backwards from the last to finish.
  std::vector<int> finished;
  std::vector<bool> seen(node_count, false);
  std::vector<std::pair<int, std::size_t>> stack;
  for (int root = 0; root < node_count; ++root) {
    if (seen[root]) continue;
    seen[root] = true;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
      auto& [v, next] = stack.back();
      if (next < out[v].size()) {
        // Advanced before the push below, which may reallocate the stack and leave v and next
        // dangling.
        const int w = out[v][next++];
        if (!seen[w]) {
          seen[w] = true;
          stack.emplace_back(w, 0);
        }
      } else {
        finished.push_back(v);
        stack.pop_back();
      }
    }
  }
  std::vector<int> strong(node_count, -1);
  int strong_count = 0;
  std::vector<int> pending;
  for (auto root = finished.rbegin(); root != finished.rend(); ++root) {
    if (strong[*root] >= 0) continue;
    strong[*root] = strong_count;
    pending.push_back(*root);
    while (!pending.empty()) {
      const int v = pending.back();
      pending.pop_back();
      for (const int w : in[v]) {
        // A node numbered under an earlier root belongs to that component, so the backward search
        // stops there.
        if (strong[w] >= 0) continue;
        strong[w] = strong_count;
        pending.push_back(w);
      }
    }
    ++strong_count;
  }
  return strong;
}

}  // namespace kototsuna
