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
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  std::string reason = "cannot read word list file '" + path + "': ";
  if (status.type() == std::filesystem::file_type::not_found) return reason + "no such file";
  if (status.type() == std::filesystem::file_type::directory) return reason + "it is a folder";
  if (error) return reason + error.message();
  if (status.type() != std::filesystem::file_type::regular) return reason + "not a regular file";
  if (failure == ReadFailure::kReadError) return reason + "a read error";
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    return reason + "not enough memory to hold it";
  }
  return reason + std::strerror(errno);
}

}  // namespace kototsuna
