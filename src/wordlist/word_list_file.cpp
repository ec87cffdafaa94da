#include "wordlist/word_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kototsuna {

std::vector<std::string> ParseWordList(std::string_view bytes) {
  const std::size_t end = std::min(bytes.find('\0'), bytes.size());
  std::vector<std::string> items;
  std::size_t pos = 0;
  while (pos < end) {
    const std::size_t stop = std::min(bytes.find_first_of("\r\n", pos), end);
    items.emplace_back(bytes.substr(pos, stop - pos));
    pos = stop;
    if (pos < end && bytes[pos] == '\r') ++pos;
    if (pos < end && bytes[pos] == '\n') ++pos;
  }
  return items;
}

std::optional<std::vector<std::string>> ReadWordListFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return ParseWordList(bytes);
}

}  // namespace kototsuna
