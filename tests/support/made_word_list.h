// Word lists made at test time from the SKK dictionaries by
// scripts/make-word-list, read back as the program reads a list file.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "wordlist/word_list_file.h"

namespace kototsuna::testing {

inline constexpr char kLargeDictionary[] = "/usr/share/skk/SKK-JISYO.L";
inline constexpr char kStationDictionary[] = "/usr/share/skk/SKK-JISYO.station";

// The list that `script` writes for `selection` (its options, such as
// "--katakana --sample 120 --seed 1"); nothing when it fails.
inline std::optional<std::vector<std::string>> MadeWordList(const std::string& script, const std::string& selection) {
  // The process id keeps test executables that run at once apart.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kototsuna-made-list-" + std::to_string(getpid()) + ".txt");
  const std::string command = script + " " + selection + " -o " + path.string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  std::optional<std::vector<std::string>> items;
  if (status == 0) items = ReadWordListFile(path.string());
  std::filesystem::remove(path);
  return items;
}

}  // namespace kototsuna::testing
