// Word lists made at test time from the SKK dictionaries by
// scripts/make-word-list, read back as the program reads a list file.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kana/word_ends.h"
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

// A seeded sample of an SKK dictionary, read under `rules`.
struct DictionarySample {
  const char* name;
  const char* selection;  // make-word-list's options
  const char* dictionary;
  EndRules rules;
};

inline std::ostream& operator<<(std::ostream& os, const DictionarySample& s) { return os << s.name; }

// The sample's words, made by `script`: nothing when its dictionary is not
// installed, no words when the script or the reading fails.
inline std::optional<std::vector<std::string>> MadeSample(const std::string& script, const DictionarySample& sample) {
  if (!std::filesystem::exists(sample.dictionary)) return std::nullopt;
  return MadeWordList(script, sample.selection).value_or(std::vector<std::string>{});
}

}  // namespace kototsuna::testing
