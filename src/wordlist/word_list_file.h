// Reading word list files: Shift-JIS text, one word per line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kototsuna {

// Splits file bytes into list items. A line ends at CR, LF or CR LF; a last
// line without a line end is still an item, and the line end after the last
// line adds nothing; every empty line is an empty item (so LF then CR yields
// an empty item between them). Reading stops at the first NUL byte. Nothing
// is trimmed, validated or converted.
//
//   "りす\r\nすずめ"  -> {"りす", "すずめ"}
//   "a\n\rb"          -> {"a", "", "b"}
//   "ab\0cd"          -> {"ab"}
std::vector<std::string> ParseWordList(std::string_view bytes);

// Reads the regular file at `path` (a UTF-8 path) up to its first NUL and
// parses it. Returns nothing when the file cannot be opened or read, is not a
// regular file (a folder, a device, a pipe) or is too large for memory, so
// that the caller can leave its list untouched.
std::optional<std::vector<std::string>> ReadWordListFile(const std::string& path);

}  // namespace kototsuna
