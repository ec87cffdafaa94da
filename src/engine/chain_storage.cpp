// The memory meter and the read side of the chains handed over.
#include "engine/chain_storage.h"

#include <unistd.h>

#include <string>

namespace kototsuna {
namespace {

// Appends `n` zero-padded to `width` digits.
void AppendSlot(std::string& key, int n, int width) {
  char digits[8];
  for (int d = width - 1; d >= 0; --d) {
    digits[d] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  key.append(digits, static_cast<std::size_t>(width));
}

std::string KeyOf(const int* words, int length, int width) {
  std::string key;
  key.reserve(static_cast<std::size_t>(length * width));
  for (int j = 0; j < length; ++j) AppendSlot(key, words[j], width);
  return key;
}

}  // namespace

namespace chain_storage {

void MemoryMeter::Acquire(std::size_t bytes) {
  if (bytes > budget_ || held_ > budget_ - bytes) {
    throw MemoryBudgetExceeded("検索に必要なメモリが上限の" + std::to_string(budget_ / (1024 * 1024)) +
                               " MBを超えたため、検索を続けられませんでした");
  }
  held_ += bytes;
  peak_ = std::max(peak_, held_);
}

}  // namespace chain_storage

std::size_t GrowthOptions::DefaultMemoryBudget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return std::size_t{1} << 30;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size) / 2;
}

ChainSet::ChainSet() = default;
ChainSet::~ChainSet() = default;
ChainSet::ChainSet(ChainSet&&) noexcept = default;
ChainSet& ChainSet::operator=(ChainSet&&) noexcept = default;

std::size_t ChainSet::size() const { return storage_ ? storage_->size() : 0; }

int ChainSet::length() const { return storage_ && storage_->size() > 0 ? storage_->length() : 0; }

void ChainSet::WordsOf(std::size_t i, int* out) const { storage_->WordsOf(i, out); }

std::string ChainSet::Key(std::size_t i) const {
  int words[kMaxChainLength];
  storage_->WordsOf(i, words);
  return KeyOf(words, length(), storage_->slot_width());
}

void ChainSet::ForEachChain(const std::function<void(const int* words)>& visit) const {
  if (storage_) storage_->ForEachChain(visit);
}

std::vector<std::string> ChainSet::Keys() const {
  std::vector<std::string> keys;
  if (!storage_) return keys;
  keys.reserve(size());
  const int chain_length = length();
  const int width = storage_->slot_width();
  ForEachChain([&](const int* words) { keys.push_back(KeyOf(words, chain_length, width)); });
  return keys;
}

}  // namespace kototsuna
