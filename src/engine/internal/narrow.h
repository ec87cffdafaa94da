// A checked narrowing conversion for the engine's index arithmetic.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>

namespace kototsuna::chain_storage {

// `value` as a `To`, an integer or a cell enumeration, which must hold it:
// the engine packs numbers into the narrowest cells its limits allow, and
// a value past them would wrap silently into a wrong chain.
template <typename To, typename From>
constexpr To Narrow(From value) {
  static_assert(std::is_integral_v<From>);
  if constexpr (std::is_enum_v<To>) {
    assert(std::in_range<std::underlying_type_t<To>>(value));
  } else {
    assert(std::in_range<To>(value));
  }
  return static_cast<To>(value);
}

}  // namespace kototsuna::chain_storage
