// Restarting with glibc's huge-page tunable.
#include "engine/huge_page_heap.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define KOTOTSUNA_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KOTOTSUNA_SANITIZED_ALLOCATOR 1
#endif
#if defined(__linux__) && defined(__GLIBC__) && !defined(KOTOTSUNA_SANITIZED_ALLOCATOR)
#define KOTOTSUNA_HUGE_PAGE_RESTART 1
#endif

namespace kototsuna {
namespace {

#ifdef KOTOTSUNA_HUGE_PAGE_RESTART
constexpr char kTunable[] = "glibc.malloc.hugetlb";

// "always [madvise] never": huge pages only where a program asks.
bool HugePagesOnRequest() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  return text.find("[madvise]") != std::string::npos;
}
#endif

}  // namespace

void RestartWithHugePageHeap(char** argv) {
#ifdef KOTOTSUNA_HUGE_PAGE_RESTART
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables != nullptr && std::strstr(tunables, kTunable) != nullptr) return;
  if (!HugePagesOnRequest()) return;
  std::string value = tunables != nullptr && *tunables != '\0' ? std::string(tunables) + ":" : std::string();
  value += std::string(kTunable) + "=1";
  if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Not restarted: go on as started, and let a child not inherit what this
  // process does not have.
  if (tunables != nullptr) {
    setenv("GLIBC_TUNABLES", tunables, 1);
  } else {
    unsetenv("GLIBC_TUNABLES");
  }
#else
  static_cast<void>(argv);
#endif
}

}  // namespace kototsuna
