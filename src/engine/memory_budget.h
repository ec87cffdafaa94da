// How much memory one search may hold, from PHASE1 to the results it leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kototsuna {

// The variable that sets the budget for the window and the command-line
// tool alike, e.g. KOTOTSUNA_MEMORY_BUDGET=512M.
inline constexpr char kMemoryBudgetVariable[] = "KOTOTSUNA_MEMORY_BUDGET";

// What the machine says about its memory, in bytes; `available` is what it
// can give without swapping (Linux's MemAvailable), when it says.
struct MachineMemory {
  std::uint64_t physical = 0;
  std::optional<std::uint64_t> available;

  static MachineMemory Read();
};

// The budget a run gets when nobody sets one: the smaller of half the
// physical memory and what is available right now, less a margin for the
// rest of the program and the system (a quarter of it, at most 256 MiB).
// A search that would not fit fails early with a message instead of
// pushing the machine into swap or the out-of-memory killer.
std::size_t DefaultMemoryBudget(const MachineMemory& memory);

// A size in bytes, with an optional K, M or G suffix (powers of 1024, upper
// or lower case, an optional trailing "B" or "iB"): "1048576", "512M",
// "2g", "64MiB". Nothing for anything else, zero and overflow included.
std::optional<std::size_t> ParseMemorySize(std::string_view text);

// A run needed more memory than its budget allows. What it held is released
// before this leaves the engine. It carries the budget rather than a
// sentence: the window and the command line each word it where they show
// it (texts/failure_texts.h, texts/solver_texts.h).
class MemoryBudgetExceeded : public std::runtime_error {
 public:
  explicit MemoryBudgetExceeded(std::size_t budget_bytes);

  // The budget in bytes that the run could not stay within.
  std::size_t budget_bytes() const { return budget_bytes_; }

 private:
  std::size_t budget_bytes_;
};

// The budget from kMemoryBudgetVariable when it holds a valid size, or else
// DefaultMemoryBudget of the machine as it is now.
std::size_t MemoryBudgetFromEnvironment();

}  // namespace kototsuna
