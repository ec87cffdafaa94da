// The exact number of chains that use a given class multiset.
#pragma once

#include <gmpxx.h>

#include <functional>
#include <optional>
#include <vector>

#include "solver/class_graph.h"

namespace kototsuna {

// How many different chains (ordered sequences of distinct list items, each
// linking to the next) use exactly `counts` words of each class. The counts
// must form one connected trail (EulerTrail gives a non-empty sequence);
// otherwise, and for empty counts, the result is 0.
//
// Three factors, by the BEST theorem:
//
// 1. Open trail from s to t (s has one more way out than in): add one extra
//    arc t→s, which makes every node balanced; each Euler circuit of the
//    new graph read from the extra arc on is one trail s…t. A closed trail
//    (every node balanced) may start at any of its m arcs: m rotations of
//    each circuit.
// 2. Circuits with every arc told apart: ec = t · Π_v (out(v) − 1)!, where t
//    is the number of spanning arborescences towards any one node (the
//    matrix-tree theorem: a minor of the out-degree Laplacian, computed
//    exactly by fraction-free elimination), loops counted in out(v).
// 3. The words: the k uses of a class of n words with arcs told apart are
//    k! arc orders, but as words they are n!/(n−k)! ordered choices, so each
//    class multiplies by C(n, k).
//
// Example: nodes a, b; classes a→a {w1, w2} used 2, a→b {w3} used 1. Open
// from a to b; with the extra arc b→a, out(a) = 3, out(b) = 1, t = 1, so
// ec = 1 · 2! · 0! = 2, times C(2,2) · C(1,1) = 1: the chains w1 w2 w3 and
// w2 w1 w3.
//
// Under conditions: a class whose first `required` words every chain must
// use chooses only the rest, C(n − r, k − r); a closed trail that must
// start (and so end) at `closed_start` has out(closed_start) rotations
// instead of m.
mpz_class CountChains(const ClassGraph& graph, const ClassCounts& counts, int closed_start = -1);
// The same, asking `keep_going` at short intervals (a determinant of
// thousands of rows runs for minutes and takes gigabytes): nothing when it
// says no.
std::optional<mpz_class> CountChains(const ClassGraph& graph, const ClassCounts& counts,
                                     const std::function<bool()>& keep_going, int closed_start = -1);

// The determinant of a square integer matrix, exactly (Bareiss).
mpz_class Determinant(std::vector<std::vector<mpz_class>> matrix);
// The same, asking `keep_going` before each row of each elimination step
// (one pass over at most a row of entries): nothing when it says no.
std::optional<mpz_class> Determinant(std::vector<std::vector<mpz_class>> matrix,
                                     const std::function<bool()>& keep_going);

}  // namespace kototsuna
