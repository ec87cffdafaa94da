// Counting Euler trails by the BEST theorem with exact integers.
#include "solver/chain_count.h"

#include <map>
#include <set>
#include <thread>
#include <utility>

namespace kototsuna {

namespace {

bool AlwaysGoOn() { return true; }

// Frees a matrix given up on. Millions of filled-in entries take a tenth of
// a second and more to free, too long for a stop to wait on, so a large
// matrix is freed on a thread of its own; it touches nothing else.
void GiveBack(std::vector<std::vector<mpz_class>>&& matrix) {
  std::size_t entries = 0;
  for (const std::vector<mpz_class>& row : matrix) entries += row.size();
  if (entries < 100000) return;
  std::thread([doomed = std::move(matrix)]() mutable { doomed = {}; }).detach();
}

// `number` parallel arcs from `head` to `tail`.
struct ArcBundle {
  int head;
  int tail;
  long number;
};

}  // namespace

mpz_class Determinant(std::vector<std::vector<mpz_class>> matrix) {
  return *Determinant(std::move(matrix), AlwaysGoOn);
}

namespace {

// Fraction-free elimination: every division below is exact, so the
// entries stay integers no larger than minors of the matrix.
//
// A row with nothing under the pivot would only have its entries scaled by
// pivot / previous pivot at that step; over the steps it is left alone such
// factors telescope, so it is scaled once, from the pivot it was last
// brought up to (`scaled_at`) to the current one, when a step first has
// something under its pivot in it. A trail's Laplacian is sparse and mostly
// stays so: most rows sit out most steps, and scaling each of them at each
// step would make the elimination cubic in rows however few entries it
// changes.
class Bareiss {
 public:
  explicit Bareiss(std::vector<std::vector<mpz_class>>&& m) : m_(std::move(m)), scaled_at_(m_.size(), 0) {}

  std::optional<mpz_class> Run(const std::function<bool()>& keep_going) {
    const std::size_t n = m_.size();
    if (n == 0) return 1;
    for (std::size_t k = 0; k + 1 < n; ++k) {
      if (!keep_going()) return GiveUp();
      if (!PivotAt(k)) return mpz_class(0);
      if (!EliminateBelow(k, keep_going)) return GiveUp();
    }
    BringUp(n - 1, n - 1);
    mpz_class det = m_[n - 1][n - 1];
    if (sign_ < 0) det = -det;
    return det;
  }

 private:
  std::optional<mpz_class> GiveUp() {
    GiveBack(std::move(m_));
    return std::nullopt;
  }

  // Scales row i's entries from column `from` on to the pivot before step k.
  void BringUp(std::size_t i, std::size_t k) {
    std::vector<mpz_class>& row = m_[i];
    if (scaled_at_[i] == k) return;
    for (std::size_t j = k; j < row.size(); ++j) {
      if (row[j] == 0) continue;
      mpz_mul(row[j].get_mpz_t(), row[j].get_mpz_t(), pivots_[k].get_mpz_t());
      mpz_divexact(row[j].get_mpz_t(), row[j].get_mpz_t(), pivots_[scaled_at_[i]].get_mpz_t());
    }
    scaled_at_[i] = k;
  }

  // Brings a row with an entry in column k up to row k; false when there is
  // none (the determinant is 0). Scaling never makes an entry zero, so the
  // pivot's row is found as the rows stand.
  bool PivotAt(std::size_t k) {
    const std::size_t n = m_.size();
    if (m_[k][k] == 0) {
      std::size_t swap_row = k + 1;
      while (swap_row < n && m_[swap_row][k] == 0) ++swap_row;
      if (swap_row == n) return false;
      std::swap(m_[k], m_[swap_row]);
      std::swap(scaled_at_[k], scaled_at_[swap_row]);
      sign_ = -sign_;
    }
    BringUp(k, k);
    return true;
  }

  // Step k: clears column k below the pivot, asking `keep_going` before
  // each row it changes. Zeros are never written, so they hold no memory
  // (nor take time to free after a stop).
  bool EliminateBelow(std::size_t k, const std::function<bool()>& keep_going) {
    const std::size_t n = m_.size();
    const mpz_class& previous = pivots_[k];
    mpz_ptr pivot = m_[k][k].get_mpz_t();
    for (std::size_t i = k + 1; i < n; ++i) {
      std::vector<mpz_class>& row = m_[i];
      if (row[k] == 0) continue;
      if (!keep_going()) return false;
      BringUp(i, k);
      for (std::size_t j = k + 1; j < n; ++j) {
        mpz_mul(scaled_.get_mpz_t(), row[j].get_mpz_t(), pivot);
        mpz_submul(scaled_.get_mpz_t(), row[k].get_mpz_t(), m_[k][j].get_mpz_t());
        if (scaled_ == 0) {
          row[j] = 0;
          continue;
        }
        mpz_divexact(row[j].get_mpz_t(), scaled_.get_mpz_t(), previous.get_mpz_t());
      }
      scaled_at_[i] = k + 1;
    }
    pivots_.push_back(m_[k][k]);
    // Row k is done with; giving its entries back as the elimination goes
    // keeps the memory, and the time to free it after a stop, shrinking.
    std::vector<mpz_class>().swap(m_[k]);
    return true;
  }

  std::vector<std::vector<mpz_class>> m_;
  std::vector<mpz_class> pivots_{1};    // pivots_[k]: the pivot before step k (1 at the start)
  std::vector<std::size_t> scaled_at_;  // by row: the step whose pivot its entries are as of
  mpz_class scaled_;
  int sign_ = 1;
};

}  // namespace

std::optional<mpz_class> Determinant(std::vector<std::vector<mpz_class>> m, const std::function<bool()>& keep_going) {
  return Bareiss(std::move(m)).Run(keep_going);
}

namespace {

// The spanning arborescences towards node size − 1 of the multigraph on
// nodes 0 … size − 1.
//
// A node other than the root whose arcs out all go to one neighbour (loops
// aside) gives every arborescence one of them: it merges into that
// neighbour, arcs into it now entering the neighbour, and the count is
// multiplied by the number of parallel arcs. A long chain of distinct units
// merges away entirely this way; what is left, usually far smaller, is
// counted by the matrix-tree theorem: the determinant of the out-degree
// Laplacian D_out − A without the root's row and column (loops add to both
// D_out and A and cancel, so they are left out).
// The multigraph the arborescences are counted on, as arcs out of and into
// each node, with loops left out.
struct ArcsByNode {
  std::vector<std::map<int, long>> out;
  std::vector<std::set<int>> in;
  std::vector<bool> merged;
};

// Merges every node but the root whose arcs out all go to one neighbour
// into it, and returns the product of their numbers of parallel arcs.
mpz_class MergeSingleWaysOut(ArcsByNode& arcs, int root) {
  mpz_class count = 1;
  std::vector<int> pending;
  for (int v = 0; v < root; ++v) pending.push_back(v);
  while (!pending.empty()) {
    const int v = pending.back();
    pending.pop_back();
    if (v == root || arcs.merged[v] || arcs.out[v].size() != 1) continue;
    const auto [into, number] = *arcs.out[v].begin();
    count *= number;
    arcs.merged[v] = true;
    arcs.out[v].clear();
    arcs.in[into].erase(v);
    for (const int from : arcs.in[v]) {
      const long parallel = arcs.out[from][v];
      arcs.out[from].erase(v);
      if (from != into) {
        arcs.out[from][into] += parallel;
        arcs.in[into].insert(from);
      }
      pending.push_back(from);
    }
    arcs.in[v].clear();
  }
  return count;
}

std::optional<mpz_class> Arborescences(int size, const std::vector<ArcBundle>& bundles,
                                       const std::function<bool()>& keep_going) {
  const int root = size - 1;
  ArcsByNode arcs{std::vector<std::map<int, long>>(size), std::vector<std::set<int>>(size),
                  std::vector<bool>(size, false)};
  for (const ArcBundle& bundle : bundles) {
    if (bundle.head == bundle.tail) continue;
    arcs.out[bundle.head][bundle.tail] += bundle.number;
    arcs.in[bundle.tail].insert(bundle.head);
  }
  mpz_class count = MergeSingleWaysOut(arcs, root);
  std::vector<int> row(size, -1);
  int rows = 0;
  for (int v = 0; v < root; ++v) {
    if (arcs.merged[v]) continue;
    if (arcs.out[v].empty()) return mpz_class(0);  // no way to the root
    row[v] = rows++;
  }
  std::vector<std::vector<mpz_class>> laplacian;
  laplacian.reserve(rows);
  for (int r = 0; r < rows; ++r) {
    if (!keep_going()) return std::nullopt;
    laplacian.emplace_back(rows);
  }
  for (int v = 0; v < root; ++v) {
    if (row[v] < 0) continue;
    for (const auto& [tail, number] : arcs.out[v]) {
      laplacian[row[v]][row[v]] += number;
      if (tail != root) laplacian[row[v]][row[tail]] -= number;
    }
  }
  const std::optional<mpz_class> determinant = Determinant(std::move(laplacian), keep_going);
  if (!determinant) return std::nullopt;
  count *= *determinant;
  return count;
}

}  // namespace

mpz_class CountChains(const ClassGraph& graph, const ClassCounts& counts, int closed_start) {
  return *CountChains(graph, counts, AlwaysGoOn, closed_start);
}

std::optional<mpz_class> CountChains(const ClassGraph& graph, const ClassCounts& counts,
                                     const std::function<bool()>& keep_going, int closed_start) {
  if (EulerTrail(graph, counts).empty()) return mpz_class(0);
  const int node_count = static_cast<int>(graph.units.size());
  std::vector<long> out(node_count, 0);
  std::vector<long long> balance(node_count, 0);
  long arcs = 0;
  mpz_class count = 1;
  mpz_class choose;
  for (std::size_t c = 0; c < graph.classes.size(); ++c) {
    const ChainClass& cls = graph.classes[c];
    if (counts[c] < cls.required) return mpz_class(0);
    if (counts[c] <= 0) continue;
    out[cls.head] += counts[c];
    balance[cls.head] += counts[c];
    balance[cls.tail] -= counts[c];
    arcs += counts[c];
    mpz_bin_uiui(choose.get_mpz_t(), static_cast<unsigned long>(cls.capacity() - cls.required),
                 static_cast<unsigned long>(counts[c] - cls.required));
    count *= choose;
  }
  int start = -1;
  int end = -1;
  for (int v = 0; v < node_count; ++v) {
    if (balance[v] == 1) start = v;
    if (balance[v] == -1) end = v;
  }
  if (start >= 0) {
    ++out[end];  // the extra arc end→start
  } else if (closed_start >= 0) {
    count *= out[closed_start];  // the rotations that start there
  } else {
    count *= arcs;  // every rotation of a closed trail
  }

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
  std::vector<ArcBundle> bundles;
  for (std::size_t c = 0; c < graph.classes.size(); ++c) {
    if (counts[c] > 0) bundles.push_back({dense[graph.classes[c].head], dense[graph.classes[c].tail], counts[c]});
  }
  if (start >= 0) bundles.push_back({dense[end], dense[start], 1});
  const std::optional<mpz_class> trees = Arborescences(size, bundles, keep_going);
  if (!trees) return std::nullopt;
  count *= *trees;
  return count;
}

}  // namespace kototsuna
