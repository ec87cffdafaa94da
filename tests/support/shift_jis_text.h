// Shift-JIS bytes of UTF-8 text, for building word lists in tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kana/shift_jis.h"

namespace kototsuna::testing {

inline std::string Sjis(std::string_view utf8) { return Utf8ToShiftJis(utf8); }

inline std::vector<std::string> SjisList(const std::vector<std::string>& utf8_items) {
  std::vector<std::string> items;
  items.reserve(utf8_items.size());
  for (const std::string& item : utf8_items) items.push_back(Sjis(item));
  return items;
}

}  // namespace kototsuna::testing
