#include "kana/shift_jis.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "kana/iconv_converter.h"

namespace kototsuna {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kUnmappableByte = '?';

using Converter = IconvConverter;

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
      const std::size_t skip = std::min(in_left, Utf8SequenceLength(static_cast<unsigned char>(*in)));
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
