// Writing the program's text files (word lists and results).
#pragma once

#include <string>
#include <vector>

namespace kototsuna {

// The bytes of a text file holding `lines`: each line as held, followed by
// CR LF, the last one too; no byte-order mark. No lines give no bytes.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// Replaces the file at `path` (a UTF-8 path) with `lines` as JoinLinesCrLf
// gives them. The new content is written beside the file and renamed over it
// only once complete, so a failed or interrupted write leaves the old file
// whole. Returns false when the file could not be written.
bool WriteTextFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace kototsuna
