// The longest chains a search hands over, held compactly.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kototsuna {

// The longest chains that growth hands over, in key order. Keys are
// rendered as text only on request.
class ChainSet {
 public:
  ChainSet();
  ~ChainSet();
  ChainSet(ChainSet&&) noexcept;
  ChainSet& operator=(ChainSet&&) noexcept;

  // Number of chains.
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // Words per chain (the run's longest length); 0 when empty.
  int length() const;
  // Writes the word numbers of chain i, in play order, to out[0..length()).
  void WordsOf(std::size_t i, int* out) const;
  // The key of chain i: the slot texts of its words run together.
  std::string Key(std::size_t i) const;
  // Visits every chain in order with its word numbers (length() of them).
  // Much faster than WordsOf for each i in turn; use it for whole lists.
  void ForEachChain(const std::function<void(const int* words)>& visit) const;
  // The same, until `visit` returns false; returns false when it did.
  bool ForEachChainWhile(const std::function<bool(const int* words)>& visit) const;
  // Bytes held for the chains, counted on the run's memory budget.
  std::size_t HeldBytes() const;
  // Every key in order.
  std::vector<std::string> Keys() const;

  class Storage;  // the engine's own representation

 private:
  // Growth hands over the storage it built; nobody else can make one.
  friend struct ChainSetHandOver;
  std::unique_ptr<Storage> storage_;
};

}  // namespace kototsuna
