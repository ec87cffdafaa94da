// Arithmetic of WideCount, limb by limb.
#include "engine/wide_count.h"

#include <algorithm>
#include <stdexcept>

namespace kototsuna {
namespace {

// The full 128-bit product of a and b as {low, high}.
struct Product {
  std::uint64_t low;
  std::uint64_t high;
};

Product Multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(p >> 64)};
#else
  const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32, b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  const std::uint64_t lo_lo = a_lo * b_lo, hi_lo = a_hi * b_lo, lo_hi = a_lo * b_hi, hi_hi = a_hi * b_hi;
  // Cannot wrap: two terms of at most 2^32 - 1 and a product of at most (2^32 - 1)^2 add up to at
  // most 2^64 - 1.
  const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + lo_hi;
  return {(middle << 32) | (lo_lo & 0xFFFFFFFFu), hi_hi + (hi_lo >> 32) + (middle >> 32)};
#endif
}

[[noreturn]] void Overflow() { throw std::overflow_error("chain count beyond 512 bits"); }

}  // namespace

void WideCount::AddProduct(std::uint64_t a, std::uint64_t b) {
  const Product p = Multiply(a, b);
  std::uint64_t carry = p.high;
  limbs_[0] += p.low;
  carry += limbs_[0] < p.low ? 1 : 0;  // high <= 2^64 - 2, so no wrap here
  // After the first step the carry is 0 or 1, so the loop ends at the first limb that does not
  // wrap. Running past the last limb throws, with the lower limbs already changed.
  for (std::size_t i = 1; carry != 0; ++i) {
    if (i == kLimbs) Overflow();
    limbs_[i] += carry;
    carry = limbs_[i] < carry ? 1 : 0;
  }
}

WideCount& WideCount::operator+=(const WideCount& other) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < kLimbs; ++i) {
    const std::uint64_t sum = limbs_[i] + other.limbs_[i];
    const std::uint64_t with_carry = sum + carry;
    // At most one of the two tests holds: a sum that wrapped is at most 2^64 - 2, so adding a
    // carry of 1 cannot wrap it again.
    carry = (sum < limbs_[i] ? 1 : 0) + (with_carry < sum ? 1 : 0);
    limbs_[i] = with_carry;
  }
  if (carry != 0) Overflow();
  return *this;
}

WideCount& WideCount::operator*=(std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < kLimbs; ++i) {
    const Product p = Multiply(limbs_[i], factor);
    limbs_[i] = p.low + carry;
    // The high half is at most 2^64 - 2, so it has room for the extra 1.
    carry = p.high + (limbs_[i] < p.low ? 1 : 0);
  }
  if (carry != 0) Overflow();
  return *this;
}

double WideCount::ToDouble() const {
  double value = 0;
  for (std::size_t i = kLimbs; i-- > 0;) value = value * 18446744073709551616.0 + static_cast<double>(limbs_[i]);
  return value;
}

std::string WideCount::ToString() const {
  // Repeated division by 10^19, the largest power of ten in a limb.
  constexpr std::uint64_t kChunk = 10000000000000000000u;
  std::array<std::uint64_t, kLimbs> rest = limbs_;
  std::string digits;
  for (;;) {
    std::uint64_t remainder = 0;
    bool zero = true;
    for (std::size_t i = kLimbs; i-- > 0;) {
#if defined(__SIZEOF_INT128__)
      // The remainder carried down is below kChunk, so each quotient fits one limb.
      const unsigned __int128 value = (static_cast<unsigned __int128>(remainder) << 64) | rest[i];
      rest[i] = static_cast<std::uint64_t>(value / kChunk);
      remainder = static_cast<std::uint64_t>(value % kChunk);
#else
      // Bit by bit: slow, but only ever run for a label.
      std::uint64_t quotient = 0;
      for (int bit = 63; bit >= 0; --bit) {
        // Doubling the remainder can push a bit out of 64. The true value is then above kChunk,
        // and the wrapping subtraction still gives the right remainder. One subtraction is enough,
        // since the doubled value stays below twice kChunk.
        const bool top = (remainder >> 63) != 0;
        remainder = remainder << 1 | (rest[i] >> bit & 1);
        quotient <<= 1;
        if (top || remainder >= kChunk) {
          remainder -= kChunk;
          quotient |= 1;
        }
      }
      rest[i] = quotient;
#endif
      zero = zero && rest[i] == 0;
    }
    std::string part = std::to_string(remainder);
    // Chunks come lowest first, and all but the leading one need their zeros: 10^19 + 5 gives "5"
    // padded to 19 digits, then "1" in front. Zero ends in the first pass as a plain "0".
    if (!zero) part.insert(0, 19 - part.size(), '0');
    digits.insert(0, part);
    if (zero) return digits;
  }
}

bool operator<(const WideCount& a, const WideCount& b) {
  // The highest limb that differs decides, so the walk starts at the most significant end.
  for (std::size_t i = WideCount::kLimbs; i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i];
  }
  return false;
}

}  // namespace kototsuna
