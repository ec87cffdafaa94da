// The cells growth and its walks store numbers and child counts in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kototsuna::chain_storage {

// The cells that hold a word or class number or a child count: one byte
// where every such value fits one, two beyond. Enumerations, not unsigned
// char: they are no character type, which the language lets alias every
// other object.
enum class Cell8 : std::uint8_t {};
enum class Cell16 : std::uint16_t {};

// A byte cell holds the values below kByteCellValues. A parent's child
// count is at most what may follow it: for a word, every other word (a
// chain's words are distinct), so lists of up to 256 words fit; for a
// class, every class, itself included, so up to 255 classes fit.
inline constexpr std::size_t kByteCellValues = 256;
constexpr bool WordsFitByteCells(std::size_t words) { return words <= kByteCellValues; }
constexpr bool ClassesFitByteCells(std::size_t classes) { return classes < kByteCellValues; }

// Calls `f` with a value of the cell type for lists of `words` words.
template <typename F>
decltype(auto) WithWordCell(std::size_t words, F&& f) {
  return WordsFitByteCells(words) ? f(Cell8{}) : f(Cell16{});
}

}  // namespace kototsuna::chain_storage
