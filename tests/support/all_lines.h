// Result lines as plain strings, for comparing small results in tests.
#pragma once

#include <string>
#include <vector>

#include "engine/chain_lines.h"

namespace kototsuna::testing {

inline std::vector<std::string> AllLines(const ChainLines& lines) {
  std::vector<std::string> all;
  all.reserve(lines.size());
  lines.ForEachLine([&all](std::string_view line) {
    all.emplace_back(line);
    return true;
  });
  return all;
}

}  // namespace kototsuna::testing
