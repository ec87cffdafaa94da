// The table of a chunked array's blocks, holding its first block's pointer in place.
//
// Most arrays of a small search never outgrow one block, and a table on
// the heap for that one pointer would double their allocations. The table
// offers the
// little of std::vector that ChunkedArray uses; it is neither copied nor
// moved, since it may point into itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace kototsuna::chain_storage {

template <typename E>
class BlockTable {
 public:
  using Block = std::unique_ptr<E[]>;

  BlockTable() = default;
  BlockTable(const BlockTable&) = delete;
  BlockTable& operator=(const BlockTable&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Blocks the table holds without growing: 1 while in place.
  std::size_t capacity() const { return capacity_; }

  Block& operator[](std::size_t i) { return data_[i]; }
  const Block& operator[](std::size_t i) const { return data_[i]; }
  Block& back() { return data_[size_ - 1]; }
  Block* begin() { return data_; }
  Block* end() { return data_ + size_; }

  // Room for `capacity` blocks; the caller counts what this allocates.
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    auto grown = std::make_unique<Block[]>(capacity);
    std::move(data_, data_ + size_, grown.get());
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = capacity;
  }
  // There must be room (reserve).
  void emplace_back(E* block) { data_[size_++].reset(block); }

  // Frees every block and any table on the heap.
  void clear() {
    for (std::size_t i = 0; i < size_; ++i) data_[i].reset();
    heap_.reset();
    data_ = &first_;
    size_ = 0;
    capacity_ = 1;
  }

  void swap(BlockTable& other) noexcept {
    BlockTable held;
    held.TakeFrom(*this);
    TakeFrom(other);
    other.TakeFrom(held);
  }

 private:
  // Takes over what `from`, then left empty, holds; this one is empty.
  void TakeFrom(BlockTable& from) noexcept {
    if (from.heap_) {
      heap_ = std::move(from.heap_);
      data_ = heap_.get();
    } else {
      first_ = std::move(from.first_);
      data_ = &first_;
    }
    size_ = from.size_;
    capacity_ = from.capacity_;
    from.data_ = &from.first_;
    from.size_ = 0;
    from.capacity_ = 1;
  }

  Block first_;                      // the only block, while the table is in place
  std::unique_ptr<Block[]> heap_;    // the table, once it has outgrown first_
  Block* data_ = &first_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 1;
};

}  // namespace kototsuna::chain_storage
