// Reading and writing a file's bytes whole, for fixtures and checks.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace kototsuna::testing {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// True when every byte was written.
inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace kototsuna::testing
