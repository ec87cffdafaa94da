// Small kana lists that more than one suite counts on.
#pragma once

#include <string>
#include <vector>

#include "support/shift_jis_text.h"

namespace kototsuna::testing {

// Two interchangeable routes from か to た, each word twice: several longest
// class multisets, so counting a chain of five cannot end before its first
// check.
inline std::vector<std::string> TwoRoutes() {
  return SjisList({"かさ", "さた", "かな", "なた", "たか", "かさ", "さた", "かな", "なた"});
}

}  // namespace kototsuna::testing
