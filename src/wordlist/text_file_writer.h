// Writing the program's text files (word lists and results).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kototsuna {

// What ends each line of a text file. Word lists keep the one they were
// read with; everything else the program writes uses CR LF.
enum class LineEnd { kCrLf, kLf, kCr };

// "\r\n", "\n" or "\r".
std::string_view LineEndBytes(LineEnd line_end);

// The bytes of a text file holding `lines`: each line as held, followed by
// `line_end`, the last one too; no byte-order mark. No lines give no bytes.
std::string JoinLines(const std::vector<std::string>& lines, LineEnd line_end);
inline std::string JoinLinesCrLf(const std::vector<std::string>& lines) { return JoinLines(lines, LineEnd::kCrLf); }

// Why a file could not be written.
enum class WriteFailure {
  kNone,
  kCannotCreate,  // no file could be made there (folder, rights, a name that is a folder)
  kWriteFailed,   // writing failed on the way (disk full, device error)
  kCancelled,     // the content's producer stopped
};

// A file's lines, produced in order: calls `put` with each line (without its
// line end) and returns false when `put` did, or to give up writing.
using LineSink = std::function<bool(std::string_view line)>;
using LineProducer = std::function<bool(const LineSink& put)>;

// Replaces the file at `path` (a UTF-8 path) with the lines `produce` hands
// over, each followed by `line_end`. Lines are gathered into blocks of about a
// megabyte and written as each block fills, so memory stays flat whatever
// the size. The new content goes to a file beside the old one, renamed over
// it only once complete, so any failure or a cancel leaves the old file
// whole. Only where the folder refuses a new file but the file itself may be
// written is it written in place, without that safety.
WriteFailure WriteTextFile(const std::string& path, const LineProducer& produce, LineEnd line_end = LineEnd::kCrLf);

// The same for lines held in memory; kNone when the file was written.
WriteFailure WriteTextFile(const std::string& path, const std::vector<std::string>& lines,
                           LineEnd line_end = LineEnd::kCrLf);

}  // namespace kototsuna
