// Reading the process's resident memory from the kernel.
#include "engine/resident_memory.h"

#include <algorithm>
#include <limits>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif

namespace kototsuna {

#if defined(__linux__)
namespace {

// The text of a small /proc file, read with one system call so that a
// frequent check costs no stream machinery.
std::optional<std::size_t> ReadProcFile(const char* path, char* buffer, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // One byte is held back for the terminator, so the callers' strtoull and strstr stop inside the
  // buffer.
  const ssize_t got = ::read(fd, buffer, size - 1);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  buffer[got] = '\0';
  return static_cast<std::size_t>(got);
}

}  // namespace

std::optional<std::size_t> ResidentBytes() {
  char text[128];
  if (!ReadProcFile("/proc/self/statm", text, sizeof text)) return std::nullopt;
  // "size resident shared ...", in pages.
  char* end = nullptr;
  std::strtoull(text, &end, 10);
  const unsigned long long pages = std::strtoull(end, &end, 10);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return std::nullopt;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page);
}

#else

std::optional<std::size_t> ResidentBytes() { return std::nullopt; }

#endif

ResidentCap ResidentCap::FromNow(std::size_t budget) {
  const std::size_t now = ResidentBytes().value_or(0);
  const std::size_t most = std::numeric_limits<std::size_t>::max();
  // The sum saturates: a budget larger than the room above now gives the maximum instead of
  // wrapping to a tiny limit.
  return ResidentCap(budget > most - now ? most : now + budget);
}

bool ResidentCap::Exceeded(std::size_t more, std::size_t held) const {
  const std::optional<std::size_t> resident = ResidentBytes();
  if (!resident) return false;
  const std::size_t now = std::max(*resident, held);
  // The first test guards the subtraction, which would wrap if now were above limit_. With a limit
  // of 100 and 90 held, 10 more still fits and 11 does not.
  return now > limit_ || more > limit_ - now;
}

}  // namespace kototsuna
