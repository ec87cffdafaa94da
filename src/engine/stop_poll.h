// How chain growth asks whether the user wants the run to stop.
#pragma once

#include <cstdint>

namespace kototsuna {

// Growth over states calls Poll() once for every examined combination,
// before its tests; depth-first enumeration (lists whose chains seldom end
// alike) once per eight chains it visits, since visiting one costs far less.
// Poll() itself is an inlined countdown; only every `check_every`-th call
// reaches the virtual Check(), where a window can dispatch its events and
// read its stop flag. With check_every 1 every call reaches Check(), which
// tests use to stop at an exact point.
class StopPoll {
 public:
  explicit StopPoll(std::uint32_t check_every = 1)
      : check_every_(check_every == 0 ? 1 : check_every), countdown_(check_every_) {}
  virtual ~StopPoll() = default;
  StopPoll(const StopPoll&) = delete;
  StopPoll& operator=(const StopPoll&) = delete;

  // True when a stop was requested; growth then ends at once.
  bool Poll() {
    if (--countdown_ != 0) return false;
    countdown_ = check_every_;
    return Check();
  }

  // Reaches Check() at once, for a caller that waits rather than examines
  // (growth waiting for its other threads); starts the countdown anew.
  bool CheckNow() {
    countdown_ = check_every_;
    return Check();
  }

  // Stands for `count` calls of Poll() when none of them would reach
  // Check(), and returns true; otherwise changes nothing and returns false,
  // and the caller calls Poll() for each combination itself. Either way
  // Check() is reached at exactly the same combinations.
  bool PollQuietly(std::uint32_t count) {
    if (countdown_ <= count) return false;
    countdown_ -= count;
    return true;
  }

 protected:
  virtual bool Check() = 0;

 private:
  std::uint32_t check_every_;
  std::uint32_t countdown_;
};

// A poll that never asks for a stop.
class NeverStop final : public StopPoll {
 public:
  NeverStop() : StopPoll(1u << 30) {}

 protected:
  bool Check() override { return false; }
};

}  // namespace kototsuna
