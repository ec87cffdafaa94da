// The process's resident memory as the system counts it, and a cap on it.
//
// A run's own meter counts what it allocates for its chains, but the budget
// the user sets is about the machine: what the process holds in RAM,
// libraries, allocator slack and every thread's arenas included. Where the
// system tells that figure (Linux's /proc/self/statm), the window shows it
// and a run holds itself to it; elsewhere both fall back to the meter.
#pragma once

#include <cstddef>
#include <optional>

namespace kototsuna {

// Resident bytes of this process now, or nothing where the system does not
// tell. Costs one small read of a kernel file, a few microseconds.
std::optional<std::size_t> ResidentBytes();

// The resident memory a run may reach: what the process held when the cap
// was set (the program, its libraries and its own data), plus the run's
// budget. Exceeded() reads the system's figure each time it is asked.
class ResidentCap {
 public:
  // Measured from now: the process's resident bytes now plus `budget`.
  static ResidentCap FromNow(std::size_t budget);
  // An absolute limit in resident bytes.
  explicit ResidentCap(std::size_t limit_bytes) : limit_(limit_bytes) {}

  // True when the process holds more than the limit now, or would with
  // `more` bytes besides; false where the system does not tell. `held`, when
  // larger than the system's figure, stands in for it: memory allocated but
  // not yet written is not resident yet, and soon will be.
  bool Exceeded(std::size_t more = 0, std::size_t held = 0) const;

 private:
  std::size_t limit_;
};

}  // namespace kototsuna
