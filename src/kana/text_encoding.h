// Tells UTF-8 word lists from Shift-JIS ones and converts UTF-8 lines to the
// Shift-JIS bytes the program works with, and back again exactly.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kototsuna {

enum class TextEncoding {
  kShiftJis,  // code page 932, the program's own; also every pure ASCII file
  kUtf8,
};

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct DetectedEncoding {
  TextEncoding encoding = TextEncoding::kShiftJis;
  // The bytes start with EF BB BF. It is never part of the first line: the
  // caller drops these three bytes before splitting lines.
  bool byte_order_mark = false;

  bool operator==(const DetectedEncoding&) const = default;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short.
bool IsValidUtf8(std::string_view bytes);

// Every byte belongs to a character that code page 932 decodes.
bool IsValidShiftJis(std::string_view bytes);

// Decides how a word list file's bytes (up to the first NUL, where reading
// stops) are to be read:
//   - a UTF-8 byte-order mark means UTF-8, whatever follows it: the file says
//     so itself, and a line that breaks that promise is damaged, not a
//     Shift-JIS line; it is reported by the conversion, never guessed at;
//   - otherwise bytes that are not valid UTF-8 are Shift-JIS, exactly as every
//     list was read before UTF-8 was known here (invalid bytes included);
//   - pure ASCII is Shift-JIS (the bytes are the same either way);
//   - valid UTF-8 that is not valid Shift-JIS is UTF-8;
//   - valid UTF-8 that is also valid Shift-JIS (short kana lines often are:
//     "りす" in UTF-8 reads as three kanji) is UTF-8 when some line becomes a
//     valid word from UTF-8. No line that is a valid word in Shift-JIS is ever
//     valid UTF-8 (its first byte, 81 or 82, cannot start a UTF-8 character),
//     so this never takes a word away from a Shift-JIS list.
DetectedEncoding DetectEncoding(std::string_view bytes);

// The Unicode characters a UTF-8 list used where code page 932 has one
// character for several of them ("〜" U+301C and "～" U+FF5E are both 81 60,
// "¥" and "\" both 5C, "−" U+2212 and "－" U+FF0D both 81 7C, …). Plain
// decoding gives one of them back; this remembers the others a list used so
// that its lines are written back as they were read.
class Utf8Spelling {
 public:
  // Records that `utf8_char` (one character) was read as `sjis_char`. The
  // first spelling recorded for a Shift-JIS character stays: a list that
  // spells one character two ways is written back with the first of them.
  void Remember(std::string_view sjis_char, std::string_view utf8_char);

  // The recorded spelling of `sjis_char`, or empty when plain decoding is it.
  std::string_view Of(std::string_view sjis_char) const;

  bool empty() const { return alternates_.empty(); }
  bool operator==(const Utf8Spelling&) const = default;

 private:
  std::map<std::string, std::string, std::less<>> alternates_;
};

enum class Utf8LineProblem {
  kNone,
  kNotInShiftJis,  // a character code page 932 has no form for (an emoji, "Ā", …)
  kMalformed,      // bytes that are not UTF-8 (only in a file with a byte-order mark)
};

struct Utf8LineConversion {
  // The Shift-JIS bytes. When the line has a problem, each character without
  // a form and each malformed sequence is "?", as if it had been typed: no
  // valid word contains "?", so a damaged line can never become a word.
  std::string bytes;
  Utf8LineProblem problem = Utf8LineProblem::kNone;
};

// Converts one line of a UTF-8 list, recording into `spelling` every
// character that plain decoding of the result would not give back.
Utf8LineConversion Utf8LineToShiftJis(std::string_view utf8, Utf8Spelling& spelling);

// Writes Shift-JIS line bytes as UTF-8 in a list's spelling. For a line that
// Utf8LineToShiftJis converted without a problem this gives back exactly the
// line it was given. Bytes that do not decode become U+FFFD, as on screen.
std::string ShiftJisLineToUtf8(std::string_view sjis, const Utf8Spelling& spelling);

}  // namespace kototsuna
