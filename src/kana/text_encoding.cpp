// Detecting a word list's encoding and converting its UTF-8 lines to and from Shift-JIS.
#include "kana/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "kana/iconv_converter.h"
#include "kana/shift_jis.h"
#include "kana/word_validation.h"

namespace kototsuna {
namespace {

// Strict iconv conversion: unlike the display edge, any byte or character it
// cannot convert is a failure here, since that is what detection asks.
class StrictConverter {
 public:
  StrictConverter(const char* to, const char* from) : converter_(to, from) {}

  // Appends the conversion of `in` to `out` (or only checks it when `out` is
  // null). Returns false at the first thing it cannot convert.
  bool Convert(std::string_view in, std::string* out) {
    std::string scratch;
    const char* in_ptr = in.data();
    std::size_t in_left = in.size();
    return converter_.Convert(&in_ptr, &in_left, out != nullptr ? *out : scratch) == 0;
  }

 private:
  IconvConverter converter_;
};

StrictConverter& ShiftJisChecker() {
  thread_local StrictConverter converter("UTF-8", "CP932");
  return converter;
}

StrictConverter& Utf8Encoder() {
  thread_local StrictConverter converter("CP932", "UTF-8");
  return converter;
}

// Length of the well-formed UTF-8 character at the start of `s`, or 0.
std::size_t Utf8CharLength(std::string_view s) {
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto in = [&](std::size_t i, unsigned lo, unsigned hi) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  if (s.empty()) return 0;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = lead == 0xED ? 0x9F : 0xBF;  // ED A0.. are surrogates
    return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
    return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// True when some CR/LF-separated line of `utf8` becomes a valid word.
bool SomeLineIsAWordFromUtf8(std::string_view utf8) {
  std::size_t start = 0;
  while (start <= utf8.size()) {
    std::size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8.size();
    const std::string_view line = utf8.substr(start, end - start);
    if (!IsAscii(line) && IsValidWord(Utf8ToShiftJis(line))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8CharLength(bytes.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool IsValidShiftJis(std::string_view bytes) { return ShiftJisChecker().Convert(bytes, nullptr); }

DetectedEncoding DetectEncoding(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.starts_with(kUtf8ByteOrderMark)) return {TextEncoding::kUtf8, true};
  if (IsAscii(bytes) || !IsValidUtf8(bytes)) return {TextEncoding::kShiftJis, false};
  if (!IsValidShiftJis(bytes)) return {TextEncoding::kUtf8, false};
  return {SomeLineIsAWordFromUtf8(bytes) ? TextEncoding::kUtf8 : TextEncoding::kShiftJis, false};
}

void Utf8Spelling::Remember(std::string_view sjis_char, std::string_view utf8_char) {
  alternates_.try_emplace(std::string(sjis_char), utf8_char);
}

std::string_view Utf8Spelling::Of(std::string_view sjis_char) const {
  const auto it = alternates_.find(sjis_char);
  return it == alternates_.end() ? std::string_view() : std::string_view(it->second);
}

Utf8LineConversion Utf8LineToShiftJis(std::string_view utf8, Utf8Spelling& spelling) {
  Utf8LineConversion result;
  if (!Utf8Encoder().Convert(utf8, &result.bytes)) {
    result.problem = IsValidUtf8(utf8) ? Utf8LineProblem::kNotInShiftJis : Utf8LineProblem::kMalformed;
    result.bytes = Utf8ToShiftJis(utf8);
    return result;
  }
  if (ShiftJisToUtf8(result.bytes) == utf8) return result;
  // Some character is one of several that share a Shift-JIS form: find which
  // and remember it, one character at a time (rare, so cost does not matter).
  for (std::size_t i = 0; i < utf8.size();) {
    // iconv took the whole line, so every character is well-formed; the
    // floor of one byte only keeps a disagreement from looping forever.
    const std::size_t length = std::max<std::size_t>(1, Utf8CharLength(utf8.substr(i)));
    const std::string_view character = utf8.substr(i, length);
    std::string sjis;
    if (Utf8Encoder().Convert(character, &sjis) && ShiftJisToUtf8(sjis) != character) {
      spelling.Remember(sjis, character);
    }
    i += length;
  }
  return result;
}

std::string ShiftJisLineToUtf8(std::string_view sjis, const Utf8Spelling& spelling) {
  if (spelling.empty()) return ShiftJisToUtf8(sjis);
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  std::size_t plain_start = 0;
  for (std::size_t i = 0; i < sjis.size();) {
    const bool pair = IsShiftJisLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size();
    const std::size_t length = pair ? 2 : 1;
    const std::string_view alternate = spelling.Of(sjis.substr(i, length));
    if (!alternate.empty()) {
      out += ShiftJisToUtf8(sjis.substr(plain_start, i - plain_start));
      out += alternate;
      plain_start = i + length;
    }
    i += length;
  }
  out += ShiftJisToUtf8(sjis.substr(plain_start));
  return out;
}

}  // namespace kototsuna
