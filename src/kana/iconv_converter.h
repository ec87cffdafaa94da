// One iconv conversion direction, opened once and reused.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace kototsuna {

// Opening a converter costs far more than converting a short word, so each
// direction is opened once per thread and reused; each call starts from the
// initial shift state.
class IconvConverter {
 public:
  IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~IconvConverter() { iconv_close(handle_); }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  // Converts as much of [*in, *in + *in_left) as it can, appending to `out`.
  // Returns 0 when everything was converted, else the errno that stopped it
  // (EILSEQ or EINVAL) with *in pointing at the offending input.
  int Convert(const char** in, std::size_t* in_left, std::string& out) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char buffer[4096];
    while (*in_left > 0) {
      char* out_ptr = buffer;
      std::size_t out_left = sizeof buffer;
      const std::size_t rc = iconv(handle_, const_cast<char**>(in), in_left, &out_ptr, &out_left);
      out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      return errno;
    }
    return 0;
  }

 private:
  iconv_t handle_;
};

}  // namespace kototsuna
