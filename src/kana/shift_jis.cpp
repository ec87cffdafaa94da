#include "kana/shift_jis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace kototsuna {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kUnmappableByte = '?';

// One converter per direction and thread, opened on first use: opening one
// costs far more than converting a short word.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of [*in, *in + *in_left) as it can, appending to `out`.
  // Returns 0 when everything was converted, else the errno that stopped it
  // (EILSEQ or EINVAL) with *in pointing at the offending input.
  int Convert(const char** in, std::size_t* in_left, std::string& out) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char buffer[1024];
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

// Length of the UTF-8 sequence that starts with `lead`, or 1 for a byte that
// cannot start one, so that a malformed byte is skipped alone.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::string ShiftJisToUtf8(std::string_view bytes) {
  thread_local Converter converter("UTF-8", "CP932");
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  const char* in = bytes.data();
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    if (converter.Convert(&in, &in_left, out) == 0) break;
    out += kReplacementUtf8;
    ++in;
    --in_left;
  }
  return out;
}

std::string Utf8ToShiftJis(std::string_view utf8) {
  thread_local Converter converter("CP932", "UTF-8");
  static constexpr std::string_view kWaveDash = "\xE3\x80\x9C";  // U+301C
  std::string out;
  out.reserve(utf8.size());
  std::size_t start = 0;
  // U+301C is split off first so that it maps to 81 60 whatever the
  // converter's own table says about it.
  while (start <= utf8.size()) {
    std::size_t dash = utf8.find(kWaveDash, start);
    const std::string_view piece =
        utf8.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
    const char* in = piece.data();
    std::size_t in_left = piece.size();
    while (in_left > 0) {
      if (converter.Convert(&in, &in_left, out) == 0) break;
      const std::size_t skip =
          std::min(in_left, Utf8SequenceLength(static_cast<unsigned char>(*in)));
      out += kUnmappableByte;
      in += skip;
      in_left -= skip;
    }
    if (dash == std::string_view::npos) break;
    out += "\x81\x60";
    start = dash + kWaveDash.size();
  }
  return out;
}

}  // namespace kototsuna
