// The one place where Shift-JIS (code page 932) bytes meet Unicode text.
//
// Words are held as Shift-JIS bytes everywhere; Unicode is needed only to
// show them and to take typed text. Both directions go through the system's
// iconv "CP932" converter.
#pragma once

#include <string>
#include <string_view>

namespace kototsuna {

// Decodes Shift-JIS bytes for display, as UTF-8. A byte that does not start a
// decodable character (an undefined lead or single byte, a lead byte with a
// bad trail byte, a lone lead byte at the end) is shown as U+FFFD and decoding
// goes on with the next byte. The result is for display only: it is never
// turned back into the bytes it came from.
std::string ShiftJisToUtf8(std::string_view bytes);

// Encodes typed UTF-8 text as Shift-JIS. U+301C WAVE DASH, what input methods
// here type for "～", becomes 81 60 like U+FF5E. A character with no code page
// 932 form, and any malformed UTF-8, becomes "?" (3F), a byte that no valid
// word can contain, so the text can never turn into a different valid word.
std::string Utf8ToShiftJis(std::string_view utf8);

}  // namespace kototsuna
