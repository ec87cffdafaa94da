// A growing array counted on a run's memory meter.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>

#include "internal/chain_storage.h"

namespace kototsuna::chain_storage {

// A growing array counted on a meter. Elements are left uninitialised.
template <typename E>
class MeteredVector {
 public:
  explicit MeteredVector(MemoryMeter& meter) : meter_(&meter) {}
  ~MeteredVector() { Clear(); }
  MeteredVector(const MeteredVector&) = delete;
  MeteredVector& operator=(const MeteredVector&) = delete;

  std::size_t size() const { return size_; }
  MemoryMeter& meter() const { return *meter_; }
  E& operator[](std::size_t i) {
    assert(i < size_);
    return data_[i];
  }
  const E& operator[](std::size_t i) const {
    assert(i < size_);
    return data_[i];
  }
  E* data() { return data_.get(); }
  const E* data() const { return data_.get(); }

  // Growing is kept out of line, so that the common case is inlined where
  // growth appends a child per pair.
  void push_back(const E& value) {
    if (size_ == capacity_) [[unlikely]]
      Grow();
    data_[size_++] = value;
  }
  // `count` elements, all equal to `value`.
  void Assign(std::size_t count, const E& value) {
    Clear();
    Reserve(count);
    std::fill_n(data_.get(), count, value);
    size_ = count;
  }
  // `count` elements, those beyond the present size left uninitialised.
  void Resize(std::size_t count) {
    Reserve(count);
    size_ = count;
  }
  // The first `count` elements kept; the capacity stays.
  void Truncate(std::size_t count) { size_ = std::min(size_, count); }
  void Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    meter_->Acquire(capacity * sizeof(E));
    std::unique_ptr<E[]> grown(new E[capacity]);
    std::copy_n(data_.get(), size_, grown.get());
    data_ = std::move(grown);
    meter_->Release(capacity_ * sizeof(E));
    capacity_ = capacity;
  }
  // Leaves fewer than 1 KiB of unused room in place, not worth a copy.
  void ShrinkToFit() {
    if ((capacity_ - size_) * sizeof(E) < 1024) return;
    std::unique_ptr<E[]> fitted(size_ == 0 ? nullptr : new E[size_]);
    std::copy_n(data_.get(), size_, fitted.get());
    data_ = std::move(fitted);
    meter_->Release((capacity_ - size_) * sizeof(E));
    capacity_ = size_;
  }
  void Clear() {
    data_.reset();
    meter_->Release(capacity_ * sizeof(E));
    capacity_ = size_ = 0;
  }
  void Swap(MeteredVector& other) noexcept {
    std::swap(meter_, other.meter_);
    data_.swap(other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  [[gnu::noinline]] void Grow() { Reserve(std::max<std::size_t>(16, capacity_ * 2)); }

  MemoryMeter* meter_;
  std::unique_ptr<E[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kototsuna::chain_storage
