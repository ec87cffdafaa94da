// Why a word list file could not be read.
#include "unreadable_reason.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kototsuna {

std::string UnreadableReason(const std::string& path, ReadFailure failure) {
  std::error_code error;
  // Asked with an error code, so a failed query comes back as a status to examine instead of an
  // exception.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  std::string reason = "cannot read word list file '" + path + "': ";
  // Tested before `error`, which may also be set for a missing path; the fixed wording then wins
  // over the system's message.
  if (status.type() == std::filesystem::file_type::not_found) return reason + "no such file";
  if (status.type() == std::filesystem::file_type::directory) return reason + "it is a folder";
  // Has to precede the regular-file test: a failed query yields a type that is not regular either,
  // and the real cause would be lost.
  if (error) return reason + error.message();
  if (status.type() != std::filesystem::file_type::regular) return reason + "not a regular file";
  if (failure == ReadFailure::kReadError) return reason + "a read error";
  if (failure == ReadFailure::kUtf16) return reason + "it is UTF-16 text; save it as UTF-8 or Shift-JIS";
  // A trial open tells the remaining causes apart: if it succeeds, access was not the problem and
  // memory is blamed; if it fails, `errno` from this call gives the reason below.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    return reason + "not enough memory to hold it";
  }
  return reason + std::strerror(errno);
}

std::string ReadWarning(const std::string& path, const ReadNotes& notes) {
  std::string cause;
  switch (notes.not_text) {
    case NotText::kNo:
      break;
    case NotText::kNulBytes:
      cause = "it holds NUL bytes";
      break;
    case NotText::kUtf16:
      cause = "it looks like UTF-16";
      break;
    case NotText::kControlCharacters:
      cause = "it holds control characters";
      break;
  }
  // An empty `cause` stands for `kNo`. The offset is tested for presence, not value, so a NUL at
  // offset 0 is still reported.
  if (cause.empty()) {
    if (!notes.stopped_at_nul) return {};
    return "reading stopped at a NUL byte at offset " + std::to_string(*notes.stopped_at_nul) + " of '" + path +
           "'; the rest of the file was not read";
  }
  std::string warning = "the file '" + path + "' does not look like text (" + cause + ")";
  if (notes.stopped_at_nul) {
    warning += "; reading stopped at a NUL byte at offset " + std::to_string(*notes.stopped_at_nul) +
               " and the rest of the file was not read";
  }
  return warning;
}

}  // namespace kototsuna
