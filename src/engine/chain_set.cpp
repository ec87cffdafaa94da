// Reading the chains handed over back out of the engine's storage.
#include "engine/chain_set.h"

#include <string>

#include "engine/search_limits.h"
#include "engine/word_table.h"
#include "internal/chain_storage.h"

namespace kototsuna {
namespace {

// Reserving length * width up front lets the key be filled without reallocating.
std::string KeyOf(const int* words, int length, int width) {
  std::string key;
  key.reserve(static_cast<std::size_t>(length * width));
  AppendKey(words, length, width, key);
  return key;
}

}  // namespace

// These are defaulted here, where Storage is a complete type, because the unique_ptr member must
// be able to delete it.
ChainSet::ChainSet() = default;
ChainSet::~ChainSet() = default;
ChainSet::ChainSet(ChainSet&&) noexcept = default;
ChainSet& ChainSet::operator=(ChainSet&&) noexcept = default;

std::size_t ChainSet::size() const { return storage_ ? storage_->size() : 0; }

int ChainSet::length() const { return storage_ && storage_->size() > 0 ? storage_->length() : 0; }

// Reads through storage_ directly, so the set must not be empty and i must be below size().
void ChainSet::WordsOf(std::size_t i, int* out) const { storage_->WordsOf(i, out); }

std::string ChainSet::Key(std::size_t i) const {
  int words[kMaxChainLength];
  storage_->WordsOf(i, words);
  return KeyOf(words, length(), storage_->slot_width());
}

// Wraps visit in a callback that always returns true, so the walk runs to the last chain.
void ChainSet::ForEachChain(const std::function<void(const int* words)>& visit) const {
  ForEachChainWhile([&visit](const int* words) {
    visit(words);
    return true;
  });
}

bool ChainSet::ForEachChainWhile(const std::function<bool(const int* words)>& visit) const {
  // Without storage there is nothing to visit, which counts as a walk that was not stopped.
  return storage_ ? storage_->ForEachChainWhile(visit) : true;
}

std::size_t ChainSet::HeldBytes() const { return storage_ ? storage_->HeldBytes() : 0; }

std::vector<std::string> ChainSet::Keys() const {
  std::vector<std::string> keys;
  // slot_width() below is read through storage_, so a set without one leaves here.
  if (!storage_) return keys;
  keys.reserve(size());
  const int chain_length = length();
  const int width = storage_->slot_width();
  ForEachChain([&](const int* words) { keys.push_back(KeyOf(words, chain_length, width)); });
  return keys;
}

}  // namespace kototsuna
