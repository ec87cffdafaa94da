// A check that stays on in fuzzing builds whatever NDEBUG says.
#pragma once

#include <cstdio>
#include <cstdlib>

// The do-while makes the check one statement, so it can stand unbraced under an `if`. The
// condition is evaluated once, its source text is printed, and abort() ends the run as a crash.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
