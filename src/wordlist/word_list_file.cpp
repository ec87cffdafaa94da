#include "wordlist/word_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace kototsuna {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Closes the descriptor on every way out of the read.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads the file's bytes up to its first NUL, which ends a word list, so a
// huge or sparse file full of zero bytes costs no memory. Returns nothing
// when a read fails.
std::optional<std::string> ReadUpToNul(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(got);
    const void* nul = std::memchr(buffer, '\0', size);
    if (nul != nullptr) {
      bytes.append(buffer, static_cast<std::size_t>(static_cast<const char*>(nul) - buffer));
      return bytes;
    }
    bytes.append(buffer, size);
  }
}

}  // namespace

std::vector<std::string> ParseWordList(std::string_view bytes) {
  const std::size_t end = std::min(bytes.find('\0'), bytes.size());
  const char* const data = bytes.data();

  // One pass to count the lines, so the items are allocated once: a list of
  // millions of short lines would otherwise spend its time reallocating.
  std::size_t line_count = 0;
  for (std::size_t pos = 0; pos < end;) {
    while (pos < end && !IsLineEnd(data[pos])) ++pos;
    ++line_count;
    if (pos < end && data[pos] == '\r') ++pos;
    if (pos < end && data[pos] == '\n') ++pos;
  }

  std::vector<std::string> items;
  items.reserve(line_count);
  for (std::size_t pos = 0; pos < end;) {
    const std::size_t start = pos;
    while (pos < end && !IsLineEnd(data[pos])) ++pos;
    items.emplace_back(data + start, pos - start);
    if (pos < end && data[pos] == '\r') ++pos;
    if (pos < end && data[pos] == '\n') ++pos;
  }
  return items;
}

std::optional<std::vector<std::string>> ReadWordListFile(const std::string& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  try {
    const std::optional<std::string> bytes = ReadUpToNul(fd.get());
    if (!bytes) return std::nullopt;
    return ParseWordList(*bytes);
  } catch (const std::bad_alloc&) {
    // A file too large for this machine's memory cannot be opened; the
    // caller keeps its list, as for any other unreadable file.
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

}  // namespace kototsuna
