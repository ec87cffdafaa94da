// Word lists over thousands of distinct two-byte units, for the sizes where
// the unbounded search and its counting take seconds to minutes: far more
// ends than the kana give.
#pragma once

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace kototsuna::testing {

// Unit k (0 ≤ k < 7332) is a kanji in code page 932: lead bytes 0x89 to
// 0x9F, then from 0xE0, 188 trail bytes each (not every code near the end
// is assigned, but the search reads any two bytes as a unit).
inline std::string KanjiUnit(int k) {
  const int trail = k % 188;
  const int lead = 0x89 + k / 188;
  return {static_cast<char>(lead <= 0x9F ? lead : lead - 0xA0 + 0xE0),
          static_cast<char>(trail < 63 ? 0x40 + trail : 0x80 + trail - 63)};
}

// `words` two-unit words, both ends drawn at random from `units` units.
inline std::vector<std::string> RandomUnitWords(int words, int units, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> items;
  items.reserve(words);
  for (int w = 0; w < words; ++w) {
    const int head = static_cast<int>(random() % units);
    items.push_back(KanjiUnit(head) + KanjiUnit(static_cast<int>(random() % units)));
  }
  return items;
}

// Unit k to k + 1 for k < words: one chain only, through every word.
inline std::vector<std::string> UnitChain(int words) {
  std::vector<std::string> items;
  for (int k = 0; k < words; ++k) items.push_back(KanjiUnit(k) + KanjiUnit(k + 1));
  return items;
}

// Around a ring of `units` units, from each to the next and to the one
// after: one circuit through all 2·units words, but in astronomically many
// orders, and each node has two ways out, so counting them needs a
// determinant of units − 1 rows.
inline std::vector<std::string> UnitRing(int units) {
  std::vector<std::string> items;
  for (int k = 0; k < units; ++k) {
    items.push_back(KanjiUnit(k) + KanjiUnit((k + 1) % units));
    items.push_back(KanjiUnit(k) + KanjiUnit((k + 2) % units));
  }
  return items;
}

// Around a ring of `units` units, from each to the next and to a unit drawn
// by a random permutation: again one circuit through all 2·units words, but
// the shortcuts fill the determinant's matrix in as it is eliminated, so
// counting a thousand units takes minutes rather than a second.
inline std::vector<std::string> UnitRingWithShortcuts(int units, unsigned seed) {
  std::vector<int> shortcut(units);
  std::iota(shortcut.begin(), shortcut.end(), 0);
  std::shuffle(shortcut.begin(), shortcut.end(), std::mt19937(seed));
  std::vector<std::string> items;
  for (int k = 0; k < units; ++k) {
    items.push_back(KanjiUnit(k) + KanjiUnit((k + 1) % units));
    items.push_back(KanjiUnit(k) + KanjiUnit(shortcut[k]));
  }
  return items;
}

// Clusters of three units (every word between two of them) joined by
// one-way bridge words into a tree: from a cluster into each of its
// `branching` children, `depth` levels deep, while units last. Balance alone
// takes every cluster at once, thousands of pieces to cut off; the program
// with the cuts has a fractional relaxation, so CBC branches on it.
inline std::vector<std::string> UnitClusterTree(int branching, int depth) {
  std::vector<std::string> items;
  int clusters = 0;
  auto cluster = [&] {
    const int first = 3 * clusters++;
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        if (a != b) items.push_back(KanjiUnit(first + a) + KanjiUnit(first + b));
      }
    }
    return first;
  };
  std::vector<int> level{cluster()};
  for (int d = 0; d < depth; ++d) {
    std::vector<int> next;
    for (const int parent : level) {
      for (int k = 0; k < branching && 3 * (clusters + 1) <= 3008; ++k) {
        const int child = cluster();
        items.push_back(KanjiUnit(parent + k % 3) + KanjiUnit(child));
        next.push_back(child);
      }
    }
    level = std::move(next);
  }
  return items;
}

// `copies` copies, on units of their own, of one small list of 11 units
// (19 classes drawn at random, one to three words each) whose program with
// its first cuts has a fractional relaxation: CBC sets out and branches on
// it, and with hundreds of copies its search runs for minutes.
inline std::vector<std::string> FractionalCopies(int copies) {
  std::vector<std::string> items;
  for (int copy = 0; copy < copies && 11 * (copy + 1) <= 3008; ++copy) {
    std::mt19937 random(26);
    for (int w = 0; w < 19; ++w) {
      const int head = static_cast<int>(random() % 11);
      const int tail = static_cast<int>(random() % 11);
      const int words = 1 + static_cast<int>(random() % 3);
      for (int k = 0; k < words; ++k) items.push_back(KanjiUnit(11 * copy + head) + KanjiUnit(11 * copy + tail));
    }
  }
  return items;
}

}  // namespace kototsuna::testing
