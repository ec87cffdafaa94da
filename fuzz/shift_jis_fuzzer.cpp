// Fuzzes the Shift-JIS edge in both directions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "kana/shift_jis.h"

namespace {

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Bytes to display text: always well-formed text, never longer than three
  // UTF-8 bytes per input byte.
  const std::string shown = kototsuna::ShiftJisToUtf8(input);
  FUZZ_CHECK(IsValidUtf8(shown));
  FUZZ_CHECK(shown.size() <= 3 * input.size());

  // Text to bytes: whatever was typed, the bytes decode cleanly, and text
  // that came from decodable bytes is stable from then on.
  const std::string bytes = kototsuna::Utf8ToShiftJis(input);
  const std::string reshown = kototsuna::ShiftJisToUtf8(bytes);
  FUZZ_CHECK(reshown.find("\xEF\xBF\xBD") == std::string::npos);
  FUZZ_CHECK(kototsuna::Utf8ToShiftJis(reshown) == bytes);
  return 0;
}
