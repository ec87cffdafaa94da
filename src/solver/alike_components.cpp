// Telling components of the class graph apart up to renaming their units.
#include "solver/alike_components.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace kototsuna {
namespace {

// A search that has not matched two components within this many tries of
// a node gives up on them.
constexpr long kStepBudget = 200000;

// What a class carries besides its ends.
struct ArcLabel {
  int capacity = 0;
  int required = 0;
  auto operator<=>(const ArcLabel&) const = default;
};

// One end of a class, seen from the other: the neighbour (a local node
// number) and the label.
struct LocalArc {
  int neighbour = 0;
  ArcLabel label;
  auto operator<=>(const LocalArc&) const = default;
};

// A component with its nodes numbered 0 … size − 1 in the order of the
// graph's, each with its classes out and in (sorted by neighbour) and a
// signature that any map between alike components must keep: its loops
// and the sorted labels of its classes out and in.
struct LocalShape {
  std::vector<std::vector<LocalArc>> out;
  std::vector<std::vector<LocalArc>> in;
  std::vector<std::vector<int>> signature;
  std::vector<std::vector<int>> sorted_signatures;  // the whole's, to compare first

  int size() const { return static_cast<int>(out.size()); }
};

std::vector<int> Signature(const std::vector<LocalArc>& out, const std::vector<LocalArc>& in, int self) {
  std::vector<ArcLabel> loops;
  std::vector<ArcLabel> outs;
  std::vector<ArcLabel> ins;
  for (const LocalArc& arc : out) (arc.neighbour == self ? loops : outs).push_back(arc.label);
  for (const LocalArc& arc : in) {
    if (arc.neighbour != self) ins.push_back(arc.label);
  }
  std::vector<int> signature;
  for (std::vector<ArcLabel>* part : {&loops, &outs, &ins}) {
    std::sort(part->begin(), part->end());
    signature.push_back(static_cast<int>(part->size()));
    for (const ArcLabel& label : *part) {
      signature.push_back(label.capacity);
      signature.push_back(label.required);
    }
  }
  return signature;
}

LocalShape ShapeOf(const ClassGraph& graph, const ClassComponent& component) {
  LocalShape shape;
  const int size = static_cast<int>(component.nodes.size());
  shape.out.resize(size);
  shape.in.resize(size);
  auto local = [&](int node) {
    return static_cast<int>(std::lower_bound(component.nodes.begin(), component.nodes.end(), node) -
                            component.nodes.begin());
  };
  for (const int c : component.classes) {
    const ChainClass& cls = graph.classes[c];
    const ArcLabel label{cls.capacity(), cls.required};
    const int head = local(cls.head);
    const int tail = local(cls.tail);
    shape.out[head].push_back({tail, label});
    shape.in[tail].push_back({head, label});
  }
  for (int v = 0; v < size; ++v) {
    std::sort(shape.out[v].begin(), shape.out[v].end());
    std::sort(shape.in[v].begin(), shape.in[v].end());
    shape.signature.push_back(Signature(shape.out[v], shape.in[v], v));
  }
  shape.sorted_signatures = shape.signature;
  std::sort(shape.sorted_signatures.begin(), shape.sorted_signatures.end());
  return shape;
}

// The label of the class from `from` to `to`, if there is one.
const ArcLabel* FindArc(const std::vector<LocalArc>& arcs, int to) {
  const auto found = std::lower_bound(arcs.begin(), arcs.end(), to,
                                      [](const LocalArc& arc, int neighbour) { return arc.neighbour < neighbour; });
  return found != arcs.end() && found->neighbour == to ? &found->label : nullptr;
}

// A search for a map from `a` onto `b`, node by node in an order where
// each node after the first has a neighbour placed before it, so that its
// image is looked for among that neighbour's image's neighbours.
class ShapeMatch {
 public:
  ShapeMatch(const LocalShape& a, const LocalShape& b) : a_(a), b_(b), image_(a.size(), -1), taken_(b.size(), false) {
    std::vector<bool> seen(a.size(), false);
    order_.push_back(0);
    parent_.push_back(-1);
    seen[0] = true;
    for (std::size_t k = 0; k < order_.size(); ++k) {
      const int v = order_[k];
      for (const std::vector<LocalArc>* arcs : {&a.out[v], &a.in[v]}) {
        for (const LocalArc& arc : *arcs) {
          if (seen[arc.neighbour]) continue;
          seen[arc.neighbour] = true;
          order_.push_back(arc.neighbour);
          parent_.push_back(v);
        }
      }
    }
  }

  bool Run() { return static_cast<int>(order_.size()) == a_.size() && Place(0); }

 private:
  bool Place(std::size_t k) {
    if (k == order_.size()) return true;
    const int v = order_[k];
    auto try_image = [&](int w) {
      if (taken_[w] || a_.signature[v] != b_.signature[w] || !Consistent(v, w)) return false;
      image_[v] = w;
      taken_[w] = true;
      if (Place(k + 1)) return true;
      image_[v] = -1;
      taken_[w] = false;
      return false;
    };
    if (parent_[k] < 0) {
      for (int w = 0; w < b_.size() && steps_ < kStepBudget; ++w) {
        ++steps_;
        if (try_image(w)) return true;
      }
      return false;
    }
    const int parent_image = image_[parent_[k]];
    for (const std::vector<LocalArc>* arcs : {&b_.out[parent_image], &b_.in[parent_image]}) {
      for (const LocalArc& arc : *arcs) {
        if (steps_++ >= kStepBudget) return false;
        if (try_image(arc.neighbour)) return true;
      }
    }
    return false;
  }

  // Every class between `v` and a node already placed has its image
  // between `w` and that node's image, with the same label. With equal
  // signatures, a complete map that passes this takes the classes of `a`
  // one to one onto those of `b`.
  bool Consistent(int v, int w) const {
    for (const LocalArc& arc : a_.out[v]) {
      const int to = arc.neighbour == v ? w : image_[arc.neighbour];
      if (to < 0) continue;
      const ArcLabel* label = FindArc(b_.out[w], to);
      if (label == nullptr || !(*label == arc.label)) return false;
    }
    for (const LocalArc& arc : a_.in[v]) {
      if (arc.neighbour == v || image_[arc.neighbour] < 0) continue;
      const ArcLabel* label = FindArc(b_.in[w], image_[arc.neighbour]);
      if (label == nullptr || !(*label == arc.label)) return false;
    }
    return true;
  }

  const LocalShape& a_;
  const LocalShape& b_;
  std::vector<int> order_;
  std::vector<int> parent_;  // by position in order_: the node placed before, or -1
  std::vector<int> image_;
  std::vector<bool> taken_;
  long steps_ = 0;
};

bool Alike(const LocalShape& a, const LocalShape& b) {
  if (a.size() != b.size() || a.sorted_signatures != b.sorted_signatures) return false;
  return ShapeMatch(a, b).Run();
}

}  // namespace

std::optional<std::vector<AlikeComponents>> GroupAlikeComponents(const ClassGraph& graph,
                                                                 const std::vector<ClassComponent>& components,
                                                                 const std::vector<int>& chosen,
                                                                 const std::function<bool()>& keep_going) {
  std::vector<AlikeComponents> groups;
  std::vector<LocalShape> shapes;  // each group's representative's
  // Groups whose representatives have the same sorted signatures, by them.
  std::map<std::vector<std::vector<int>>, std::vector<int>> candidates;
  for (const int index : chosen) {
    if (!keep_going()) return std::nullopt;
    LocalShape shape = ShapeOf(graph, components[index]);
    std::vector<int>& bucket = candidates[shape.sorted_signatures];
    bool placed = false;
    for (const int group : bucket) {
      if (!keep_going()) return std::nullopt;
      if (Alike(shapes[group], shape)) {
        ++groups[group].copies;
        placed = true;
        break;
      }
    }
    if (placed) continue;
    bucket.push_back(static_cast<int>(groups.size()));
    groups.push_back({index, 1});
    shapes.push_back(std::move(shape));
  }
  return groups;
}

}  // namespace kototsuna
