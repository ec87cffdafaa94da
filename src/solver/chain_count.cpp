// Counting Euler trails by the BEST theorem with exact integers.
#include "solver/chain_count.h"

#include <utility>

namespace kototsuna {

mpz_class Determinant(std::vector<std::vector<mpz_class>> m) {
  const std::size_t n = m.size();
  if (n == 0) return 1;
  // Fraction-free elimination: every division below is exact, so the
  // entries stay integers no larger than minors of the matrix.
  mpz_class previous = 1;
  int sign = 1;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (m[k][k] == 0) {
      std::size_t swap_row = k + 1;
      while (swap_row < n && m[swap_row][k] == 0) ++swap_row;
      if (swap_row == n) return 0;
      std::swap(m[k], m[swap_row]);
      sign = -sign;
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      for (std::size_t j = k + 1; j < n; ++j) {
        m[i][j] = m[i][j] * m[k][k] - m[i][k] * m[k][j];
        mpz_divexact(m[i][j].get_mpz_t(), m[i][j].get_mpz_t(), previous.get_mpz_t());
      }
    }
    previous = m[k][k];
  }
  mpz_class det = m[n - 1][n - 1];
  if (sign < 0) det = -det;
  return det;
}

mpz_class CountChains(const ClassGraph& graph, const ClassCounts& counts) {
  if (EulerTrail(graph, counts).empty()) return 0;
  const int node_count = static_cast<int>(graph.units.size());
  std::vector<long> out(node_count, 0);
  std::vector<long long> balance(node_count, 0);
  long arcs = 0;
  mpz_class count = 1;
  mpz_class choose;
  for (std::size_t c = 0; c < graph.classes.size(); ++c) {
    if (counts[c] <= 0) continue;
    const ChainClass& cls = graph.classes[c];
    out[cls.head] += counts[c];
    balance[cls.head] += counts[c];
    balance[cls.tail] -= counts[c];
    arcs += counts[c];
    mpz_bin_uiui(choose.get_mpz_t(), static_cast<unsigned long>(cls.capacity()), static_cast<unsigned long>(counts[c]));
    count *= choose;
  }
  int start = -1;
  int end = -1;
  for (int v = 0; v < node_count; ++v) {
    if (balance[v] == 1) start = v;
    if (balance[v] == -1) end = v;
  }
  if (start >= 0)
    ++out[end];  // the extra arc end→start
  else
    count *= arcs;  // every rotation of a closed trail

  // The nodes of the trail, renumbered densely.
  std::vector<int> dense(node_count, -1);
  int size = 0;
  for (int v = 0; v < node_count; ++v) {
    if (out[v] > 0) dense[v] = size++;
  }
  mpz_class factorial;
  for (int v = 0; v < node_count; ++v) {
    if (out[v] == 0) continue;
    mpz_fac_ui(factorial.get_mpz_t(), static_cast<unsigned long>(out[v] - 1));
    count *= factorial;
  }
  // Laplacian D_out − A without the row and column of the last node; loops
  // add to both D_out and A and cancel.
  std::vector<std::vector<mpz_class>> laplacian(size - 1, std::vector<mpz_class>(size - 1, 0));
  auto add_arcs = [&](int head, int tail, long number) {
    const int h = dense[head];
    const int t = dense[tail];
    if (h == t) return;
    if (h < size - 1) laplacian[h][h] += number;
    if (h < size - 1 && t < size - 1) laplacian[h][t] -= number;
  };
  for (std::size_t c = 0; c < graph.classes.size(); ++c) {
    if (counts[c] > 0) add_arcs(graph.classes[c].head, graph.classes[c].tail, counts[c]);
  }
  if (start >= 0) add_arcs(end, start, 1);
  count *= Determinant(std::move(laplacian));
  return count;
}

}  // namespace kototsuna
