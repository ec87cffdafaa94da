// Reading the machine's memory figures and the budget variable.
#include "engine/memory_budget.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace kototsuna {
namespace {

// Settles on one byte count for a run's budget, from a size written as text or from the machine's
// own figures. The environment variable is tried first; if it is unset or does not parse, the
// machine is read and a default is computed from that reading. Nothing is kept between calls, so a
// later call can give another budget.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// MemAvailable from /proc/meminfo, in bytes; the kernel's own estimate of
// what can be allocated without swapping, which free memory alone is not.
std::optional<std::uint64_t> KernelAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::uint64_t kib = 0;
  std::string unit;
  // Stops at the end of the file, at a field that does not parse, or at once if the file did not
  // open; the caller then gets no figure.
  while (meminfo >> name >> kib >> unit) {
    if (name == "MemAvailable:") return kib * 1024;
  }
  return std::nullopt;
}

}  // namespace

MachineMemory MachineMemory::Read() {
  MachineMemory memory;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 on failure, which the cast would turn into a huge size, so both signs are
  // checked first; the fallback is 2 GiB.
  memory.physical = pages > 0 && page_size > 0
                        ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size)
                        : std::uint64_t{2} << 30;
  memory.available = KernelAvailable();
  return memory;
}

std::size_t DefaultMemoryBudget(const MachineMemory& memory) {
  std::uint64_t usable = memory.physical / 2;
  if (memory.available) usable = std::min(usable, *memory.available);
  // With 8 GiB physical and 6 GiB available, usable is 4 GiB and the margin 256 MiB, leaving 3840
  // MiB; with 400 MiB available the margin is 100 MiB, leaving 300 MiB.
  const std::uint64_t margin = std::min<std::uint64_t>(256 * kMiB, usable / 4);
  const std::uint64_t budget = usable - margin;
  return static_cast<std::size_t>(std::min<std::uint64_t>(budget, std::numeric_limits<std::size_t>::max()));
}

std::optional<std::size_t> ParseMemorySize(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  std::string_view suffix = text.substr(digits);
  int shift = 0;
  if (!suffix.empty()) {
    switch (suffix[0]) {
      case 'k':
      case 'K':
        shift = 10;
        break;
      case 'm':
      case 'M':
        shift = 20;
        break;
      case 'g':
      case 'G':
        shift = 30;
        break;
      case 'b':
      case 'B':
        break;
      default:
        return std::nullopt;
    }
    // A plain "B" stays in place for the check below, so "5B" passes while "5Bx" fails.
    if (shift != 0) suffix.remove_prefix(1);
    if (!(suffix.empty() || suffix == "B" || suffix == "b" || (shift != 0 && (suffix == "iB" || suffix == "ib")))) {
      return std::nullopt;
    }
  }
  std::size_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const std::size_t digit = static_cast<std::size_t>(text[i] - '0');
    // Tests value * 10 + digit against the maximum without computing it, as the product itself
    // could wrap.
    if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value == 0 || value > (std::numeric_limits<std::size_t>::max() >> shift)) return std::nullopt;
  return value << shift;
}

MemoryBudgetExceeded::MemoryBudgetExceeded(std::size_t budget_bytes)
    : std::runtime_error("memory budget of " + std::to_string(budget_bytes) + " bytes exceeded"),
      budget_bytes_(budget_bytes) {}

std::size_t MemoryBudgetFromEnvironment() {
  if (const char* setting = std::getenv(kMemoryBudgetVariable)) {
    // A malformed setting is passed over silently, just like an unset one.
    if (const std::optional<std::size_t> size = ParseMemorySize(setting)) return *size;
  }
  return DefaultMemoryBudget(MachineMemory::Read());
}

}  // namespace kototsuna
