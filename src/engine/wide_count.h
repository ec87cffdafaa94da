// Exact counts of word chains, however large a phase's count grows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kototsuna {

// An unsigned integer of 512 bits: enough for every count a run can reach,
// since a phase counts at most 9999^24 < 2^319 chains. Chains of
// interchangeable words are counted, not stored, so a label's count may
// pass 2^64 long before memory runs out.
class WideCount {
 public:
  static constexpr std::size_t kLimbs = 8;

  constexpr WideCount() = default;
  constexpr WideCount(std::uint64_t value) : limbs_{value} {}  // NOLINT: counts convert freely

  // this += a * b.
  void AddProduct(std::uint64_t a, std::uint64_t b);
  WideCount& operator+=(const WideCount& other);
  WideCount& operator+=(std::uint64_t value) { return *this += WideCount(value); }
  // this *= factor.
  WideCount& operator*=(std::uint64_t factor);

  // The value as a double, rounded; for estimates and ratios.
  double ToDouble() const;
  // Decimal digits, no separators, no leading zeros ("0" for zero).
  std::string ToString() const;

  friend bool operator==(const WideCount& a, const WideCount& b) { return a.limbs_ == b.limbs_; }
  friend bool operator<(const WideCount& a, const WideCount& b);

 private:
  std::array<std::uint64_t, kLimbs> limbs_{};  // least significant first
};

}  // namespace kototsuna
