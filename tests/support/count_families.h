// Families of word lists whose longest chains are known in closed form, for
// checking the count where no brute force can reach and for timing it.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kana/shift_jis.h"
#include "support/unit_lists.h"

namespace kototsuna::testing {

// A list, the length of its longest chain and how many longest chains it
// has, worked out by hand rather than by the solver.
struct KnownCount {
  std::vector<std::string> items;
  int length = 0;
  mpz_class count;
};

// `cycles` circuits of `size` ≥ 2 words on units of their own, unit k to
// k + 1 around each. A chain stays in one circuit; the longest walk all of
// it from any of its words: size · cycles chains.
inline KnownCount DisjointCycles(int cycles, int size) {
  KnownCount known;
  for (int c = 0; c < cycles; ++c) {
    for (int k = 0; k < size; ++k) {
      known.items.push_back(KanjiUnit(c * size + k) + KanjiUnit(c * size + (k + 1) % size));
    }
  }
  known.length = size;
  known.count = mpz_class(cycles) * size;
  return known;
}

// The Euler circuits, as word sequences from a fixed first node, through a
// complete graph on n units (a word each way between every two): the BEST
// theorem with n^(n−2) spanning arborescences (Cayley), (n − 2)! orders of
// the ways out at every node and n − 1 first words.
inline mpz_class CompleteCircuitsFrom(int n) {
  mpz_class trees;
  mpz_ui_pow_ui(trees.get_mpz_t(), static_cast<unsigned long>(n), static_cast<unsigned long>(n - 2));
  mpz_class orders;
  mpz_fac_ui(orders.get_mpz_t(), static_cast<unsigned long>(n - 2));
  mpz_class all_orders;
  mpz_pow_ui(all_orders.get_mpz_t(), orders.get_mpz_t(), static_cast<unsigned long>(n));
  return trees * all_orders * (n - 1);
}

// A centre unit with a one-way bridge word into each of several clusters,
// the i-th a complete graph on sizes[i] ≥ 2 units of its own. A chain that
// crosses a bridge starts there and stays in that cluster, so the longest
// cross into a largest cluster and walk all of it: for each of them, one
// bridge and its circuits from the bridge's end. Every cluster is a piece
// of its own to the connectivity cuts, and all of them one component.
inline KnownCount StarOfClusters(const std::vector<int>& sizes) {
  KnownCount known;
  const int largest = *std::max_element(sizes.begin(), sizes.end());
  int next_unit = 1;
  int largest_clusters = 0;
  for (const int size : sizes) {
    const int first = next_unit;
    next_unit += size;
    for (int a = 0; a < size; ++a) {
      for (int b = 0; b < size; ++b) {
        if (a != b) known.items.push_back(KanjiUnit(first + a) + KanjiUnit(first + b));
      }
    }
    known.items.push_back(KanjiUnit(0) + KanjiUnit(first));
    if (size == largest) ++largest_clusters;
  }
  known.length = largest * (largest - 1) + 1;
  known.count = CompleteCircuitsFrom(largest) * largest_clusters;
  return known;
}

// Cluster sizes 2 to 5 in turn, `clusters` of them.
inline std::vector<int> MixedClusterSizes(int clusters) {
  std::vector<int> sizes;
  for (int k = 0; k < clusters; ++k) sizes.push_back(2 + k % 4);
  return sizes;
}

// A chain of `words` words over distinct units: the only longest chain.
inline KnownCount LongUnitChain(int words) { return {UnitChain(words), words, mpz_class(1)}; }

// Every two-kana word over the first `kana` (at most 44) plain hiragana,
// doubled kana included: each kana has `kana` ways in and out, so one
// circuit takes every word, and the BEST theorem gives kana^(kana−2)
// arborescences, ((kana − 1)!)^kana orders and kana² rotations,
// (kana!)^kana chains in all. No kana folds into another.
inline KnownCount AllTwoKanaWords(int kana) {
  static const char* const kPlain[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ",
                                       "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と", "な", "に",
                                       "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み", "む",
                                       "め", "も", "や", "ゆ", "よ", "ら", "り", "る", "れ", "ろ", "わ"};
  KnownCount known;
  for (int a = 0; a < kana; ++a) {
    for (int b = 0; b < kana; ++b) known.items.push_back(Utf8ToShiftJis(std::string(kPlain[a]) + kPlain[b]));
  }
  known.length = kana * kana;
  mpz_class factorial;
  mpz_fac_ui(factorial.get_mpz_t(), static_cast<unsigned long>(kana));
  mpz_pow_ui(known.count.get_mpz_t(), factorial.get_mpz_t(), static_cast<unsigned long>(kana));
  return known;
}

}  // namespace kototsuna::testing
