// Constant texts joined at compile time, so that a text naming one of the
// core's limits spells it from the limit itself and can never disagree with
// what the search does.
#pragma once

#include <cstddef>
#include <string_view>

namespace kototsuna {

// A NUL-terminated text of N - 1 bytes that can be a template argument.
template <std::size_t N>
struct FixedText {
  char bytes[N] = {};

  constexpr FixedText() = default;
  constexpr FixedText(const char (&text)[N]) {  // NOLINT: implicit, so that a string literal is a template argument
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }

  static constexpr std::size_t size() { return N - 1; }
  constexpr std::string_view view() const { return {bytes, N - 1}; }
};

constexpr std::size_t DecimalDigits(std::size_t value) { return value < 10 ? 1 : 1 + DecimalDigits(value / 10); }

// `value` in decimal digits: DecimalText<9999>() is "9999".
template <std::size_t value>
constexpr FixedText<DecimalDigits(value) + 1> DecimalText() {
  FixedText<DecimalDigits(value) + 1> text;
  std::size_t rest = value;
  for (std::size_t at = DecimalDigits(value); at-- > 0; rest /= 10) text.bytes[at] = static_cast<char>('0' + rest % 10);
  return text;
}

// The storage of JoinedText; its own variable so that the view has static
// storage to point into.
template <FixedText... parts>
inline constexpr auto kJoinedTextStorage = [] {
  FixedText<(parts.size() + ... + 0) + 1> joined;
  std::size_t at = 0;
  [[maybe_unused]] const auto append = [&](std::string_view part) {
    for (const char byte : part) joined.bytes[at++] = byte;
  };
  (append(parts.view()), ...);
  return joined;
}();

// The parts run together: JoinedText<"単語", DecimalText<24>(), "個"> is
// "単語24個". Its data() ends with a NUL, so it also serves as a C string.
template <FixedText... parts>
inline constexpr std::string_view JoinedText = kJoinedTextStorage<parts...>.view();

}  // namespace kototsuna
